/*
 * Builds the variables, the count and the address table of the second text set from the single
 * list PLOT_PROCO_TEXTS. The macro passed as X receives each name with its text and keeps what it
 * needs, so a new text takes one new entry and no other edit. PlotProCoStartup gives the variables
 * their English wording, a translation may then overwrite them by name or through
 * PlotProCoTexts(), and PlotProCoShutdown empties them. The entries are plain literals that use
 * neither PlotFileExtension nor a text of the first table, so the two start-ups may run in either
 * order.
 */
#pragma once
// The second table of the chart library's texts: gallery names of the further
// series, functions and tools, their messages, and the chart tool bar's texts.
// Filled in table order by the start-up, emptied by the shut-down; a
// translation may replace any of them before forms are built. Registries
// keep pointers to these variables, not copies. "\r" breaks a gallery name
// into two lines.
#include <string>
#include <vector>

// The table in order: each text variable with its English text. The one list
// from which the variables, the table and the start-up follow.
#define PLOT_PROCO_TEXTS(X) \
  X(ProMsgPolar, "Polar") \
  X(ProMsgCandle, "Candle") \
  X(ProMsgVolume, "Volume") \
  X(ProMsgSurface, "Surface") \
  X(ProMsgContour, "Contour") \
  X(ProMsgBezier, "Bezier") \
  X(ProMsgPoint3D, "Point 3D") \
  X(ProMsgRadar, "Radar") \
  X(ProMsgDonut, "Donut") \
  X(ProMsgCursor, "Cursor") \
  X(ProMsgBar3D, "Bar 3D") \
  X(ProMsgBigCandle, "Big Candle") \
  X(ProMsgLinePoint, "Line Point") \
  X(ProMsgHistogram, "Histogram") \
  X(ProMsgWaterFall, "Water Fall") \
  X(ProMsgWindRose, "Wind Rose") \
  X(ProMsgClock, "Clock") \
  X(ProMsgColorGrid, "Color Grid") \
  X(ProMsgBoxPlot, "BoxPlot") \
  X(ProMsgHorizontalBoxPlot, "Horizontal\rBoxPlot") \
  X(ProMsgBarJoin, "Bar Join") \
  X(ProMsgSmith, "Smith") \
  X(ProMsgPyramid, "Pyramid") \
  X(ProMsgMap, "Map") \
  X(ProMsgVolumePipe, "VolumePipe") \
  X(ProMsgPolynomialDegreeMustBeBetween1, "Polynomial degree must be between 1 and 20") \
  X(ProMsgAnswerVectorIndexMustBeBetween, "Answer Vector index must be between 1 and %d") \
  X(ProMsgCannotProcessFitting, "Cannot process fitting") \
  X(ProMsgPeriodMustBe0, "Period must be >= 0") \
  X(ProMsgExpAverageWeightMustBeBetween0, "ExpAverage Weight must be between 0 and 1") \
  X(ProMsgErrorBar, "Error Bar") \
  X(ProMsgError, "Error") \
  X(ProMsgHighLow, "High-Low") \
  X(ProMsgMomentum, "Momentum") \
  X(ProMsgMomentumDivision, "Momentum\rDivision") \
  X(ProMsgExponentialAverage, "Exponential\rAverage") \
  X(ProMsgMovingAverage, "Moving\rAverage") \
  X(ProMsgExpMovingAverage, "Exp.Moving\rAverage") \
  X(ProMsgRSI, "R.S.I.") \
  X(ProMsgCurveFitting, "Curve Fitting") \
  X(ProMsgTrend, "Trend") \
  X(ProMsgExponentialTrend, "Exponential\rTrend") \
  X(ProMsgLogarithmicTrend, "Logarithmic\rTrend") \
  X(ProMsgCumulative, "Cumulative") \
  X(ProMsgStandardDeviation, "Standard\rDeviation") \
  X(ProMsgBollingerBands, "Bollinger\rbands") \
  X(ProMsgRootMeanSquare, "Root Mean\rSquare") \
  X(ProMsgMACD, "MACD") \
  X(ProMsgStochastic, "Stochastic") \
  X(ProMsgADX, "ADX") \
  X(ProMsgCount, "Count") \
  X(ProMsgOpenPlotwick, "Open Plotwick...") \
  X(ProMsgSavePlotwick, "Save Plotwick...") \
  X(ProMsgPlotwickProFiles, "Plotwick Pro files") \
  X(ProMsgOther, "Other") \
  X(ProMsgStats, "Stats") \
  X(ProMsgCannotFindSeriesEditorFormS, "Cannot find Series editor Form: %s") \
  X(ProMsgDate, "Date") \
  X(ProMsgOpen, "Open") \
  X(ProMsgHigh, "High") \
  X(ProMsgLow, "Low") \
  X(ProMsgClose, "Close") \
  X(ProMsgOffset, "Offset") \
  X(ProMsgStdError, "StdError") \
  X(ProMsgGrid3D, "Grid 3D") \
  X(ProMsgNumberOfBezierPointsShouldBe, "Number of Bezier points should be > 1") \
  X(ProMsgNormal, "Normal") \
  X(ProMsgEdit, "Edit") \
  X(ProMsgPrint, "Print") \
  X(ProMsgCopy, "Copy") \
  X(ProMsgSave, "Save") \
  X(ProMsgN3D, "3D") \
  X(ProMsgRotationDElevationD, "Rotation: %d\u00B0 Elevation: %d\u00B0") \
  X(ProMsgRotate, "Rotate") \
  X(ProMsgHorizOffsetDVertOffsetD, "Horiz.Offset: %d Vert.Offset: %d") \
  X(ProMsgMove, "Move") \
  X(ProMsgZoomD, "Zoom: %d %%") \
  X(ProMsgZoom, "Zoom") \
  X(ProMsgN3DD, "3D: %d %%") \
  X(ProMsgDepth, "Depth") \
  X(ProMsgChart, "Chart") \
  X(ProMsgPanel, "Panel") \
  X(ProMsgDragSToRotate, "Drag %s to Rotate") \
  X(ProMsgDragSToMove, "Drag %s to Move") \
  X(ProMsgDragSToZoom, "Drag %s to Zoom") \
  X(ProMsgDragSToResize3D, "Drag %s to resize 3D") \
  X(ProMsgDragLeftButtonToZoomRight, "Drag Left button to Zoom, Right button to Scroll") \
  X(ProMsgDragAPieSliceToExplode, "Drag a Pie Slice to Explode it") \
  X(ProMsgSliceDExplodedD, "Slice: %d Exploded: %d %%") \
  X(ProMsgNumberOfPointsMustBe4, "Number of points must be >= 4") \
  X(ProMsgAllColinearDataPoints, "All colinear data points") \
  X(ProMsgSimilarXYZPointsCannotCalculateTriangles, "Similar XYZ points. Cannot calculate triangles.") \
  X(ProMsgTriangleSurf, "Triangle Surf.") \
  X(ProMsgAllSeries, "All Series") \
  X(ProMsgEdit2, "Edit") \
  X(ProMsgFinancial, "Financial") \
  X(ProMsgCursor2, "Cursor") \
  X(ProMsgDragMarks, "Drag Marks") \
  X(ProMsgAxisArrows, "Axis Arrows") \
  X(ProMsgDrawLine, "Draw Line") \
  X(ProMsgNearestPoint, "Nearest Point") \
  X(ProMsgColorBand, "Color Band") \
  X(ProMsgColorLine, "Color Line") \
  X(ProMsgRotate2, "Rotate") \
  X(ProMsgImage, "Image") \
  X(ProMsgMarkTips, "Mark Tips") \
  X(ProMsgAnnotation, "Annotation") \
  X(ProMsgCanNotDeleteAncestor, "Can not delete ancestor") \
  X(ProMsgLoad, "Load...") \
  X(ProMsgChart2, "Chart") \
  X(ProMsgChartSeries, "Chart Series") \
  X(ProMsgN3D2, "&3D") \
  X(ProMsgSwitch2D3D, "Switch 2D / 3D") \
  X(ProMsgActive, "&Active") \
  X(ProMsgShowHideSeries, "Show / Hide Series") \
  X(ProMsgEditChart, "Edit Chart") \
  X(ProMsgEdit3, "&Edit...") \
  X(ProMsgCopyToClipboard, "Copy to Clipboard") \
  X(ProMsgCopy2, "&Copy") \
  X(ProMsgPrintPreviewChart, "Print preview Chart") \
  X(ProMsgPrint2, "&Print...") \
  X(ProMsgShowHideAxes, "Show / Hide Axes") \
  X(ProMsgAxes, "&Axes") \
  X(ProMsgShowHideGrids, "Show / Hide Grids") \
  X(ProMsgGrids, "&Grids") \
  X(ProMsgShowHideLegend, "Show / Hide Legend") \
  X(ProMsgLegend, "&Legend") \
  X(ProMsgEditSeries, "Edit Series") \
  X(ProMsgShowHideSeriesMarks, "Show / Hide Series Marks") \
  X(ProMsgMarks, "&Marks") \
  X(ProMsgSaveChart, "Save Chart") \
  X(ProMsgSave2, "&Save...") \
  X(ProMsgBar, "Bar") \
  X(ProMsgNoOpen, "No Open") \
  X(ProMsgNoClose, "No Close") \
  X(ProMsgNoHigh, "No High") \
  X(ProMsgNoLow, "No Low") \
  X(ProMsgColorRange, "Color Range") \
  X(ProMsgWireframe, "Wireframe") \
  X(ProMsgDotFrame, "Dot Frame") \
  X(ProMsgPositions, "Positions") \
  X(ProMsgNoGrid, "No Grid") \
  X(ProMsgNoPoint, "No Point") \
  X(ProMsgNoLine, "No Line") \
  X(ProMsgLabels, "Labels") \
  X(ProMsgNoCircle, "No Circle") \
  X(ProMsgLines, "Lines") \
  X(ProMsgBorder, "Border") \
  X(ProMsgResistance, "Resistance") \
  X(ProMsgReactance, "Reactance") \
  X(ProMsgColumn, "Column") \
  X(ProMsgSeparator, "Separator") \
  X(ProMsgSegment, "Segment ") \
  X(ProMsgFunnel, "Funnel") \
  X(ProMsgN000, "0.00 %") \
  X(ProMsgExceedsQuota, "Exceeds quota") \
  X(ProMsgWithinQuota, " within quota") \
  X(ProMsgOrMoreBelowQuota, " or more below quota") \
  X(ProMsgCalendar, "Calendar") \
  X(ProMsgDeltaPoint, "DeltaPoint") \
  X(ProMsgImagePoint, "ImagePoint") \
  X(ProMsgImageBar, "ImageBar") \
  X(ProMsgSeriesTextFieldIndexShouldBeGreater, "SeriesText: Field index should be greater than zero.") \
  X(ProMsgOrigin, "Origin") \
  X(ProMsgTransparency, "Transparency") \
  X(ProMsgBox, "Box") \
  X(ProMsgExtrOut, "ExtrOut") \
  X(ProMsgMildOut, "MildOut") \
  X(ProMsgPageNumber, "Page Number") \
  X(ProMsgTextFile, "Text File") \
  X(ProMsgDragPoint, "Drag Point") \
  X(ProMsgOpportunityValues, "OpportunityValues") \
  X(ProMsgQuoteValues, "QuoteValues") \
  X(ProMsgSmoothing, "Smoothing") \
  X(ProMsgCrossPoints, "Cross Points") \
  X(ProMsgN3DGridTranspose, "3D Grid Transpose") \
  X(ProMsgCompression, "Compression") \
  X(ProMsgExtraLegend, "Extra Legend") \
  X(ProMsgCloseLocationValue, "Close Location\rValue") \
  X(ProMsgOnBalanceVolume, "On Balance\rVolume") \
  X(ProMsgCommodityChannelIndex, "Commodity\rChannel Index") \
  X(ProMsgVolumeOscillator, "Volume\rOscillator") \
  X(ProMsgSeriesAnimation, "Series Animation") \
  X(ProMsgPointFigure, "Point & Figure") \
  X(ProMsgUp, "Up") \
  X(ProMsgDown, "Down") \
  X(ProMsgGanttDrag, "Gantt Drag") \
  X(ProMsgXMLFile, "XML file") \
  X(ProMsgGridBand, "Grid Band") \
  X(ProMsgPerformance, "Performance") \
  X(ProMsgGauge, "Gauge") \
  X(ProMsgGauges, "Gauges") \
  X(ProMsgEndZ, "EndZ") \
  X(ProMsgVector3D, "Vector 3D") \
  X(ProMsgN3D3, "3D") \
  X(ProMsgTower, "Tower") \
  X(ProMsgSingleColor, "Single Color") \
  X(ProMsgCover, "Cover") \
  X(ProMsgCone, "Cone") \
  X(ProMsgPieSlices, "Pie Slices") \
  X(ProMsgStop, "Stop") \
  X(ProMsgExecute, "Execute !") \
  X(ProMsgThemes, "Themes") \
  X(ProMsgN2DLighting, "2D Lighting") \
  X(ProMsgCurrent, "Current") \
  X(ProMsgCorrelation, "Correlation") \
  X(ProMsgVariance, "Variance") \
  X(ProMsgBubble3D, "Bubble 3D") \
  X(ProMsgHorizontalHistogram, "Horizontal\rHistogram") \
  X(ProMsgPerimeter, "Perimeter") \
  X(ProMsgSurfaceNearest, "Surface Nearest") \
  X(ProMsgAxisScroll, "Axis Scroll") \
  X(ProMsgRectangle, "Rectangle") \
  X(ProMsgPolarBar, "Polar Bar") \
  X(ProMsgWapBitmap, "Wap Bitmap") \
  X(ProMsgWapBitmapsWbmpWbmp, "Wap Bitmaps (*.wbmp)|*.wbmp") \
  X(ProMsgClipSeries, "Clip Series") \
  X(ProMsgSeriesBand, "Series Band") \
  X(ProMsgFacts, "Facts") \
  X(ProMsgDownsampling, "Downsampling") \
  X(ProMsgSelector, "Selector") \
  X(ProMsgLegendScrollbar, "Legend Scrollbar") \
  X(ProMsgDataTable, "Data Table")

// Makes a declaration of the name alone: the first entry becomes extern std::string ProMsgPolar,
// defined in PlotProCo.cpp by the same list. The variables of both tables are global, so the Pro
// prefix keeps pairs such as MsgPyramid and ProMsgPyramid apart where both headers are included.
// Within the list a wording may occur more than once under different names: ProMsgEdit and
// ProMsgEdit2 both read "Edit" yet are translated separately, while ProMsgEdit3 is "&Edit..." with
// a shortcut letter marked by the ampersand.
#define PLOT_PROCO_TEXTS_DECLARE(Name, Text) extern std::string Name;
// Positions in PlotProCoTexts() follow the list: ProMsgPolar is at 0, ProMsgCandle at 1 and
// ProMsgDataTable at PlotProCoTextCount - 1. Code or translations that go by index depend on this
// order, so add new entries at the end, where they shift none of the others. The former last entry
// then needs a backslash, and the new last one must have none, or the line after the list would
// join the macro. The count drops names and texts and adds 1 per entry, which keeps it a
// compile-time constant.
PLOT_PROCO_TEXTS(PLOT_PROCO_TEXTS_DECLARE)
#undef PLOT_PROCO_TEXTS_DECLARE

// The number of texts of the table.
#define PLOT_PROCO_TEXTS_COUNT(Name, Text) +1
constexpr int PlotProCoTextCount = 0 PLOT_PROCO_TEXTS(PLOT_PROCO_TEXTS_COUNT);
#undef PLOT_PROCO_TEXTS_COUNT
// The text variables in table order.
const std::vector<std::string*>& PlotProCoTexts();
// Overwrites all texts of this table, so it belongs before any translation; a repeated call undoes
// one. Replacement texts must keep the placeholders and the doubled percent sign, which a format
// prints as a single one: ProMsgZoomD with 80 reads "Zoom: 80 %". Spaces at the ends of "Segment "
// and " within quota" are part of the text and should survive translation. The degree sign in
// ProMsgRotationDElevationD takes two bytes where strings are UTF-8, so the length of that string
// is larger than its number of characters.
void PlotProCoStartup();
// Empties the texts of this table only; those of the first table have their own shut-down. The
// string objects live on until the program ends, so a registry that kept a pointer to one reads an
// empty name and not freed memory. Code that copied a text before keeps its copy. After this call
// PlotProCoStartup can fill the table again, with the English wording.
void PlotProCoShutdown();
