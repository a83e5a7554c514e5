#pragma once
// Start-up and shut-down of the chart editors and export library: the
// picture export formats (metafile, then bitmap), the picture hook of the
// engine's formatted text, the stored forms and glyphs, the form classes
// and the engine controls the stored forms name.
void ChartEditorsStartup();
void ChartEditorsShutdown();
