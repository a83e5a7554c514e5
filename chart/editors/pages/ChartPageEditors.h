#pragma once
// Start-up and shut-down of the chart's own editor pages (legend, panel,
// titles, walls, general, paging, 3-D): their form classes and the legend
// popup's "Options".
void RegisterChartPageEditors();
void UnregisterChartPageEditors();
