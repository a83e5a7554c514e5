#pragma once
// Start-up of the ui library: registers its classes with the streaming, its
// embedded resources (tool-bar glyphs "GLYPH_OPENDATA", "GLYPH_SAVEDATA",
// "GLYPH_GRAPHICS", "GLYPH_CONTOURMAP", "GLYPH_POINTSMAP", "GLYPH_SETTINGS",
// "GLYPH_EQUALSCALE"; the colour button's arrows "CC_ARROW_BMP" and
// "CC_ARROW_DISABLED_BMP"; the palette's form; the cursor "UICRSIZE") and the crSplitAll screen
// cursor. Call once, after the platform's registrations and once the
// application object exists.
void RegisterUiClasses();

// Program end: removes the window hooks the toolbar buttons installed.
void FinalizeUiClasses();
