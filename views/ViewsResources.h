#pragma once
// The stored forms of the views, embedded in the executable; registered once
// at start-up, before any of these forms is created.
void RegisterViewsResources();
