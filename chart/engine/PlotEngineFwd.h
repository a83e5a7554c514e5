#pragma once
// Forward declarations of the engine's classes, so that the topic headers of
// the unit can name each other's classes without including each other.
class TChartValueList;
class TChartSeries;
class TCustomChartElement;
class TSeriesMarks;
class TMarksItem;
class TSeriesPointer;
class TPlotCustomTool;
class TPlotFunction;
class TChartAxis;
class TChartAxes;
class TCustomAxisPanel;
class TChartWall;
class TChartTitle;
class TChartLegend;
class TSeriesGroup;
// The chart's lists (TCustomSeriesList, TChartSeriesList, TSeriesGroup(s),
// TChartTools, TChartAxes) and SeriesDisplayTitle live in PlotEngineSeries.h;
// TChartCustomAxes in PlotEngineAxes.h.
class TChartDepthAxis;
class TChartCustomAxes;
class TAxisItems;
class TAxisGridPen;
class TCustomSeriesList;
class TChartSeriesList;
class TSeriesGroups;
class TChartTools;
class TChartFootTitle;
class TChartWalls;
class TCustomChartLegend;
