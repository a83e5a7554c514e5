#pragma once
// Start-up and shut-down of the libraries the program is built from, in the
// order in which they are linked: the platform first, then the components,
// the chart library, the views and the program's own stored forms.

// Registers classes, stored forms, resources, texts and registries. Call once,
// after the application object is initialised and before any form is created.
void StartUnits();
// Undoes what StartUnits did, in reverse order; call after the message loop.
void FinishUnits();
