#pragma once
// The stored forms of the application's own windows, embedded in the
// executable; registered once at start-up, before any of them is created.
void RegisterAppResources();
