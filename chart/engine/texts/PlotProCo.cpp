#include "chart/engine/texts/PlotProCo.h"


std::string ProMsgPolar;
std::string ProMsgCandle;
std::string ProMsgVolume;
std::string ProMsgSurface;
std::string ProMsgContour;
std::string ProMsgBezier;
std::string ProMsgPoint3D;
std::string ProMsgRadar;
std::string ProMsgDonut;
std::string ProMsgCursor;
std::string ProMsgBar3D;
std::string ProMsgBigCandle;
std::string ProMsgLinePoint;
std::string ProMsgHistogram;
std::string ProMsgWaterFall;
std::string ProMsgWindRose;
std::string ProMsgClock;
std::string ProMsgColorGrid;
std::string ProMsgBoxPlot;
std::string ProMsgHorizontalBoxPlot;
std::string ProMsgBarJoin;
std::string ProMsgSmith;
std::string ProMsgPyramid;
std::string ProMsgMap;
std::string ProMsgVolumePipe;
std::string ProMsgPolynomialDegreeMustBeBetween1;
std::string ProMsgAnswerVectorIndexMustBeBetween;
std::string ProMsgCannotProcessFitting;
std::string ProMsgPeriodMustBe0;
std::string ProMsgExpAverageWeightMustBeBetween0;
std::string ProMsgErrorBar;
std::string ProMsgError;
std::string ProMsgHighLow;
std::string ProMsgMomentum;
std::string ProMsgMomentumDivision;
std::string ProMsgExponentialAverage;
std::string ProMsgMovingAverage;
std::string ProMsgExpMovingAverage;
std::string ProMsgRSI;
std::string ProMsgCurveFitting;
std::string ProMsgTrend;
std::string ProMsgExponentialTrend;
std::string ProMsgLogarithmicTrend;
std::string ProMsgCumulative;
std::string ProMsgStandardDeviation;
std::string ProMsgBollingerBands;
std::string ProMsgRootMeanSquare;
std::string ProMsgMACD;
std::string ProMsgStochastic;
std::string ProMsgADX;
std::string ProMsgCount;
std::string ProMsgOpenPlotwick;
std::string ProMsgSavePlotwick;
std::string ProMsgPlotwickProFiles;
std::string ProMsgOther;
std::string ProMsgStats;
std::string ProMsgCannotFindSeriesEditorFormS;
std::string ProMsgDate;
std::string ProMsgOpen;
std::string ProMsgHigh;
std::string ProMsgLow;
std::string ProMsgClose;
std::string ProMsgOffset;
std::string ProMsgStdError;
std::string ProMsgGrid3D;
std::string ProMsgNumberOfBezierPointsShouldBe;
std::string ProMsgNormal;
std::string ProMsgEdit;
std::string ProMsgPrint;
std::string ProMsgCopy;
std::string ProMsgSave;
std::string ProMsgN3D;
std::string ProMsgRotationDElevationD;
std::string ProMsgRotate;
std::string ProMsgHorizOffsetDVertOffsetD;
std::string ProMsgMove;
std::string ProMsgZoomD;
std::string ProMsgZoom;
std::string ProMsgN3DD;
std::string ProMsgDepth;
std::string ProMsgChart;
std::string ProMsgPanel;
std::string ProMsgDragSToRotate;
std::string ProMsgDragSToMove;
std::string ProMsgDragSToZoom;
std::string ProMsgDragSToResize3D;
std::string ProMsgDragLeftButtonToZoomRight;
std::string ProMsgDragAPieSliceToExplode;
std::string ProMsgSliceDExplodedD;
std::string ProMsgNumberOfPointsMustBe4;
std::string ProMsgAllColinearDataPoints;
std::string ProMsgSimilarXYZPointsCannotCalculateTriangles;
std::string ProMsgTriangleSurf;
std::string ProMsgAllSeries;
std::string ProMsgEdit2;
std::string ProMsgFinancial;
std::string ProMsgCursor2;
std::string ProMsgDragMarks;
std::string ProMsgAxisArrows;
std::string ProMsgDrawLine;
std::string ProMsgNearestPoint;
std::string ProMsgColorBand;
std::string ProMsgColorLine;
std::string ProMsgRotate2;
std::string ProMsgImage;
std::string ProMsgMarkTips;
std::string ProMsgAnnotation;
std::string ProMsgCanNotDeleteAncestor;
std::string ProMsgLoad;
std::string ProMsgChart2;
std::string ProMsgChartSeries;
std::string ProMsgN3D2;
std::string ProMsgSwitch2D3D;
std::string ProMsgActive;
std::string ProMsgShowHideSeries;
std::string ProMsgEditChart;
std::string ProMsgEdit3;
std::string ProMsgCopyToClipboard;
std::string ProMsgCopy2;
std::string ProMsgPrintPreviewChart;
std::string ProMsgPrint2;
std::string ProMsgShowHideAxes;
std::string ProMsgAxes;
std::string ProMsgShowHideGrids;
std::string ProMsgGrids;
std::string ProMsgShowHideLegend;
std::string ProMsgLegend;
std::string ProMsgEditSeries;
std::string ProMsgShowHideSeriesMarks;
std::string ProMsgMarks;
std::string ProMsgSaveChart;
std::string ProMsgSave2;
std::string ProMsgBar;
std::string ProMsgNoOpen;
std::string ProMsgNoClose;
std::string ProMsgNoHigh;
std::string ProMsgNoLow;
std::string ProMsgColorRange;
std::string ProMsgWireframe;
std::string ProMsgDotFrame;
std::string ProMsgPositions;
std::string ProMsgNoGrid;
std::string ProMsgNoPoint;
std::string ProMsgNoLine;
std::string ProMsgLabels;
std::string ProMsgNoCircle;
std::string ProMsgLines;
std::string ProMsgBorder;
std::string ProMsgResistance;
std::string ProMsgReactance;
std::string ProMsgColumn;
std::string ProMsgSeparator;
std::string ProMsgSegment;
std::string ProMsgFunnel;
std::string ProMsgN000;
std::string ProMsgExceedsQuota;
std::string ProMsgWithinQuota;
std::string ProMsgOrMoreBelowQuota;
std::string ProMsgCalendar;
std::string ProMsgDeltaPoint;
std::string ProMsgImagePoint;
std::string ProMsgImageBar;
std::string ProMsgSeriesTextFieldIndexShouldBeGreater;
std::string ProMsgOrigin;
std::string ProMsgTransparency;
std::string ProMsgBox;
std::string ProMsgExtrOut;
std::string ProMsgMildOut;
std::string ProMsgPageNumber;
std::string ProMsgTextFile;
std::string ProMsgDragPoint;
std::string ProMsgOpportunityValues;
std::string ProMsgQuoteValues;
std::string ProMsgSmoothing;
std::string ProMsgCrossPoints;
std::string ProMsgN3DGridTranspose;
std::string ProMsgCompression;
std::string ProMsgExtraLegend;
std::string ProMsgCloseLocationValue;
std::string ProMsgOnBalanceVolume;
std::string ProMsgCommodityChannelIndex;
std::string ProMsgVolumeOscillator;
std::string ProMsgSeriesAnimation;
std::string ProMsgPointFigure;
std::string ProMsgUp;
std::string ProMsgDown;
std::string ProMsgGanttDrag;
std::string ProMsgXMLFile;
std::string ProMsgGridBand;
std::string ProMsgPerformance;
std::string ProMsgGauge;
std::string ProMsgGauges;
std::string ProMsgEndZ;
std::string ProMsgVector3D;
std::string ProMsgN3D3;
std::string ProMsgTower;
std::string ProMsgSingleColor;
std::string ProMsgCover;
std::string ProMsgCone;
std::string ProMsgPieSlices;
std::string ProMsgStop;
std::string ProMsgExecute;
std::string ProMsgThemes;
std::string ProMsgN2DLighting;
std::string ProMsgCurrent;
std::string ProMsgCorrelation;
std::string ProMsgVariance;
std::string ProMsgBubble3D;
std::string ProMsgHorizontalHistogram;
std::string ProMsgPerimeter;
std::string ProMsgSurfaceNearest;
std::string ProMsgAxisScroll;
std::string ProMsgRectangle;
std::string ProMsgPolarBar;
std::string ProMsgWapBitmap;
std::string ProMsgWapBitmapsWbmpWbmp;
std::string ProMsgClipSeries;
std::string ProMsgSeriesBand;
std::string ProMsgFacts;
std::string ProMsgDownsampling;
std::string ProMsgSelector;
std::string ProMsgLegendScrollbar;
std::string ProMsgDataTable;

const std::vector<std::string*>& PlotProCoTexts() {
  static const std::vector<std::string*> Table = {
      &ProMsgPolar,
      &ProMsgCandle,
      &ProMsgVolume,
      &ProMsgSurface,
      &ProMsgContour,
      &ProMsgBezier,
      &ProMsgPoint3D,
      &ProMsgRadar,
      &ProMsgDonut,
      &ProMsgCursor,
      &ProMsgBar3D,
      &ProMsgBigCandle,
      &ProMsgLinePoint,
      &ProMsgHistogram,
      &ProMsgWaterFall,
      &ProMsgWindRose,
      &ProMsgClock,
      &ProMsgColorGrid,
      &ProMsgBoxPlot,
      &ProMsgHorizontalBoxPlot,
      &ProMsgBarJoin,
      &ProMsgSmith,
      &ProMsgPyramid,
      &ProMsgMap,
      &ProMsgVolumePipe,
      &ProMsgPolynomialDegreeMustBeBetween1,
      &ProMsgAnswerVectorIndexMustBeBetween,
      &ProMsgCannotProcessFitting,
      &ProMsgPeriodMustBe0,
      &ProMsgExpAverageWeightMustBeBetween0,
      &ProMsgErrorBar,
      &ProMsgError,
      &ProMsgHighLow,
      &ProMsgMomentum,
      &ProMsgMomentumDivision,
      &ProMsgExponentialAverage,
      &ProMsgMovingAverage,
      &ProMsgExpMovingAverage,
      &ProMsgRSI,
      &ProMsgCurveFitting,
      &ProMsgTrend,
      &ProMsgExponentialTrend,
      &ProMsgLogarithmicTrend,
      &ProMsgCumulative,
      &ProMsgStandardDeviation,
      &ProMsgBollingerBands,
      &ProMsgRootMeanSquare,
      &ProMsgMACD,
      &ProMsgStochastic,
      &ProMsgADX,
      &ProMsgCount,
      &ProMsgOpenPlotwick,
      &ProMsgSavePlotwick,
      &ProMsgPlotwickProFiles,
      &ProMsgOther,
      &ProMsgStats,
      &ProMsgCannotFindSeriesEditorFormS,
      &ProMsgDate,
      &ProMsgOpen,
      &ProMsgHigh,
      &ProMsgLow,
      &ProMsgClose,
      &ProMsgOffset,
      &ProMsgStdError,
      &ProMsgGrid3D,
      &ProMsgNumberOfBezierPointsShouldBe,
      &ProMsgNormal,
      &ProMsgEdit,
      &ProMsgPrint,
      &ProMsgCopy,
      &ProMsgSave,
      &ProMsgN3D,
      &ProMsgRotationDElevationD,
      &ProMsgRotate,
      &ProMsgHorizOffsetDVertOffsetD,
      &ProMsgMove,
      &ProMsgZoomD,
      &ProMsgZoom,
      &ProMsgN3DD,
      &ProMsgDepth,
      &ProMsgChart,
      &ProMsgPanel,
      &ProMsgDragSToRotate,
      &ProMsgDragSToMove,
      &ProMsgDragSToZoom,
      &ProMsgDragSToResize3D,
      &ProMsgDragLeftButtonToZoomRight,
      &ProMsgDragAPieSliceToExplode,
      &ProMsgSliceDExplodedD,
      &ProMsgNumberOfPointsMustBe4,
      &ProMsgAllColinearDataPoints,
      &ProMsgSimilarXYZPointsCannotCalculateTriangles,
      &ProMsgTriangleSurf,
      &ProMsgAllSeries,
      &ProMsgEdit2,
      &ProMsgFinancial,
      &ProMsgCursor2,
      &ProMsgDragMarks,
      &ProMsgAxisArrows,
      &ProMsgDrawLine,
      &ProMsgNearestPoint,
      &ProMsgColorBand,
      &ProMsgColorLine,
      &ProMsgRotate2,
      &ProMsgImage,
      &ProMsgMarkTips,
      &ProMsgAnnotation,
      &ProMsgCanNotDeleteAncestor,
      &ProMsgLoad,
      &ProMsgChart2,
      &ProMsgChartSeries,
      &ProMsgN3D2,
      &ProMsgSwitch2D3D,
      &ProMsgActive,
      &ProMsgShowHideSeries,
      &ProMsgEditChart,
      &ProMsgEdit3,
      &ProMsgCopyToClipboard,
      &ProMsgCopy2,
      &ProMsgPrintPreviewChart,
      &ProMsgPrint2,
      &ProMsgShowHideAxes,
      &ProMsgAxes,
      &ProMsgShowHideGrids,
      &ProMsgGrids,
      &ProMsgShowHideLegend,
      &ProMsgLegend,
      &ProMsgEditSeries,
      &ProMsgShowHideSeriesMarks,
      &ProMsgMarks,
      &ProMsgSaveChart,
      &ProMsgSave2,
      &ProMsgBar,
      &ProMsgNoOpen,
      &ProMsgNoClose,
      &ProMsgNoHigh,
      &ProMsgNoLow,
      &ProMsgColorRange,
      &ProMsgWireframe,
      &ProMsgDotFrame,
      &ProMsgPositions,
      &ProMsgNoGrid,
      &ProMsgNoPoint,
      &ProMsgNoLine,
      &ProMsgLabels,
      &ProMsgNoCircle,
      &ProMsgLines,
      &ProMsgBorder,
      &ProMsgResistance,
      &ProMsgReactance,
      &ProMsgColumn,
      &ProMsgSeparator,
      &ProMsgSegment,
      &ProMsgFunnel,
      &ProMsgN000,
      &ProMsgExceedsQuota,
      &ProMsgWithinQuota,
      &ProMsgOrMoreBelowQuota,
      &ProMsgCalendar,
      &ProMsgDeltaPoint,
      &ProMsgImagePoint,
      &ProMsgImageBar,
      &ProMsgSeriesTextFieldIndexShouldBeGreater,
      &ProMsgOrigin,
      &ProMsgTransparency,
      &ProMsgBox,
      &ProMsgExtrOut,
      &ProMsgMildOut,
      &ProMsgPageNumber,
      &ProMsgTextFile,
      &ProMsgDragPoint,
      &ProMsgOpportunityValues,
      &ProMsgQuoteValues,
      &ProMsgSmoothing,
      &ProMsgCrossPoints,
      &ProMsgN3DGridTranspose,
      &ProMsgCompression,
      &ProMsgExtraLegend,
      &ProMsgCloseLocationValue,
      &ProMsgOnBalanceVolume,
      &ProMsgCommodityChannelIndex,
      &ProMsgVolumeOscillator,
      &ProMsgSeriesAnimation,
      &ProMsgPointFigure,
      &ProMsgUp,
      &ProMsgDown,
      &ProMsgGanttDrag,
      &ProMsgXMLFile,
      &ProMsgGridBand,
      &ProMsgPerformance,
      &ProMsgGauge,
      &ProMsgGauges,
      &ProMsgEndZ,
      &ProMsgVector3D,
      &ProMsgN3D3,
      &ProMsgTower,
      &ProMsgSingleColor,
      &ProMsgCover,
      &ProMsgCone,
      &ProMsgPieSlices,
      &ProMsgStop,
      &ProMsgExecute,
      &ProMsgThemes,
      &ProMsgN2DLighting,
      &ProMsgCurrent,
      &ProMsgCorrelation,
      &ProMsgVariance,
      &ProMsgBubble3D,
      &ProMsgHorizontalHistogram,
      &ProMsgPerimeter,
      &ProMsgSurfaceNearest,
      &ProMsgAxisScroll,
      &ProMsgRectangle,
      &ProMsgPolarBar,
      &ProMsgWapBitmap,
      &ProMsgWapBitmapsWbmpWbmp,
      &ProMsgClipSeries,
      &ProMsgSeriesBand,
      &ProMsgFacts,
      &ProMsgDownsampling,
      &ProMsgSelector,
      &ProMsgLegendScrollbar,
      &ProMsgDataTable,
  };
  return Table;
}

void PlotProCoStartup() {
  ProMsgPolar = "Polar";
  ProMsgCandle = "Candle";
  ProMsgVolume = "Volume";
  ProMsgSurface = "Surface";
  ProMsgContour = "Contour";
  ProMsgBezier = "Bezier";
  ProMsgPoint3D = "Point 3D";
  ProMsgRadar = "Radar";
  ProMsgDonut = "Donut";
  ProMsgCursor = "Cursor";
  ProMsgBar3D = "Bar 3D";
  ProMsgBigCandle = "Big Candle";
  ProMsgLinePoint = "Line Point";
  ProMsgHistogram = "Histogram";
  ProMsgWaterFall = "Water Fall";
  ProMsgWindRose = "Wind Rose";
  ProMsgClock = "Clock";
  ProMsgColorGrid = "Color Grid";
  ProMsgBoxPlot = "BoxPlot";
  ProMsgHorizontalBoxPlot = "Horizontal\rBoxPlot";
  ProMsgBarJoin = "Bar Join";
  ProMsgSmith = "Smith";
  ProMsgPyramid = "Pyramid";
  ProMsgMap = "Map";
  ProMsgVolumePipe = "VolumePipe";
  ProMsgPolynomialDegreeMustBeBetween1 = "Polynomial degree must be between 1 and 20";
  ProMsgAnswerVectorIndexMustBeBetween = "Answer Vector index must be between 1 and %d";
  ProMsgCannotProcessFitting = "Cannot process fitting";
  ProMsgPeriodMustBe0 = "Period must be >= 0";
  ProMsgExpAverageWeightMustBeBetween0 = "ExpAverage Weight must be between 0 and 1";
  ProMsgErrorBar = "Error Bar";
  ProMsgError = "Error";
  ProMsgHighLow = "High-Low";
  ProMsgMomentum = "Momentum";
  ProMsgMomentumDivision = "Momentum\rDivision";
  ProMsgExponentialAverage = "Exponential\rAverage";
  ProMsgMovingAverage = "Moving\rAverage";
  ProMsgExpMovingAverage = "Exp.Moving\rAverage";
  ProMsgRSI = "R.S.I.";
  ProMsgCurveFitting = "Curve Fitting";
  ProMsgTrend = "Trend";
  ProMsgExponentialTrend = "Exponential\rTrend";
  ProMsgLogarithmicTrend = "Logarithmic\rTrend";
  ProMsgCumulative = "Cumulative";
  ProMsgStandardDeviation = "Standard\rDeviation";
  ProMsgBollingerBands = "Bollinger\rbands";
  ProMsgRootMeanSquare = "Root Mean\rSquare";
  ProMsgMACD = "MACD";
  ProMsgStochastic = "Stochastic";
  ProMsgADX = "ADX";
  ProMsgCount = "Count";
  ProMsgOpenPlotwick = "Open Plotwick...";
  ProMsgSavePlotwick = "Save Plotwick...";
  ProMsgPlotwickProFiles = "Plotwick Pro files";
  ProMsgOther = "Other";
  ProMsgStats = "Stats";
  ProMsgCannotFindSeriesEditorFormS = "Cannot find Series editor Form: %s";
  ProMsgDate = "Date";
  ProMsgOpen = "Open";
  ProMsgHigh = "High";
  ProMsgLow = "Low";
  ProMsgClose = "Close";
  ProMsgOffset = "Offset";
  ProMsgStdError = "StdError";
  ProMsgGrid3D = "Grid 3D";
  ProMsgNumberOfBezierPointsShouldBe = "Number of Bezier points should be > 1";
  ProMsgNormal = "Normal";
  ProMsgEdit = "Edit";
  ProMsgPrint = "Print";
  ProMsgCopy = "Copy";
  ProMsgSave = "Save";
  ProMsgN3D = "3D";
  ProMsgRotationDElevationD = "Rotation: %d\u00B0 Elevation: %d\u00B0";
  ProMsgRotate = "Rotate";
  ProMsgHorizOffsetDVertOffsetD = "Horiz.Offset: %d Vert.Offset: %d";
  ProMsgMove = "Move";
  ProMsgZoomD = "Zoom: %d %%";
  ProMsgZoom = "Zoom";
  ProMsgN3DD = "3D: %d %%";
  ProMsgDepth = "Depth";
  ProMsgChart = "Chart";
  ProMsgPanel = "Panel";
  ProMsgDragSToRotate = "Drag %s to Rotate";
  ProMsgDragSToMove = "Drag %s to Move";
  ProMsgDragSToZoom = "Drag %s to Zoom";
  ProMsgDragSToResize3D = "Drag %s to resize 3D";
  ProMsgDragLeftButtonToZoomRight = "Drag Left button to Zoom, Right button to Scroll";
  ProMsgDragAPieSliceToExplode = "Drag a Pie Slice to Explode it";
  ProMsgSliceDExplodedD = "Slice: %d Exploded: %d %%";
  ProMsgNumberOfPointsMustBe4 = "Number of points must be >= 4";
  ProMsgAllColinearDataPoints = "All colinear data points";
  ProMsgSimilarXYZPointsCannotCalculateTriangles = "Similar XYZ points. Cannot calculate triangles.";
  ProMsgTriangleSurf = "Triangle Surf.";
  ProMsgAllSeries = "All Series";
  ProMsgEdit2 = "Edit";
  ProMsgFinancial = "Financial";
  ProMsgCursor2 = "Cursor";
  ProMsgDragMarks = "Drag Marks";
  ProMsgAxisArrows = "Axis Arrows";
  ProMsgDrawLine = "Draw Line";
  ProMsgNearestPoint = "Nearest Point";
  ProMsgColorBand = "Color Band";
  ProMsgColorLine = "Color Line";
  ProMsgRotate2 = "Rotate";
  ProMsgImage = "Image";
  ProMsgMarkTips = "Mark Tips";
  ProMsgAnnotation = "Annotation";
  ProMsgCanNotDeleteAncestor = "Can not delete ancestor";
  ProMsgLoad = "Load...";
  ProMsgChart2 = "Chart";
  ProMsgChartSeries = "Chart Series";
  ProMsgN3D2 = "&3D";
  ProMsgSwitch2D3D = "Switch 2D / 3D";
  ProMsgActive = "&Active";
  ProMsgShowHideSeries = "Show / Hide Series";
  ProMsgEditChart = "Edit Chart";
  ProMsgEdit3 = "&Edit...";
  ProMsgCopyToClipboard = "Copy to Clipboard";
  ProMsgCopy2 = "&Copy";
  ProMsgPrintPreviewChart = "Print preview Chart";
  ProMsgPrint2 = "&Print...";
  ProMsgShowHideAxes = "Show / Hide Axes";
  ProMsgAxes = "&Axes";
  ProMsgShowHideGrids = "Show / Hide Grids";
  ProMsgGrids = "&Grids";
  ProMsgShowHideLegend = "Show / Hide Legend";
  ProMsgLegend = "&Legend";
  ProMsgEditSeries = "Edit Series";
  ProMsgShowHideSeriesMarks = "Show / Hide Series Marks";
  ProMsgMarks = "&Marks";
  ProMsgSaveChart = "Save Chart";
  ProMsgSave2 = "&Save...";
  ProMsgBar = "Bar";
  ProMsgNoOpen = "No Open";
  ProMsgNoClose = "No Close";
  ProMsgNoHigh = "No High";
  ProMsgNoLow = "No Low";
  ProMsgColorRange = "Color Range";
  ProMsgWireframe = "Wireframe";
  ProMsgDotFrame = "Dot Frame";
  ProMsgPositions = "Positions";
  ProMsgNoGrid = "No Grid";
  ProMsgNoPoint = "No Point";
  ProMsgNoLine = "No Line";
  ProMsgLabels = "Labels";
  ProMsgNoCircle = "No Circle";
  ProMsgLines = "Lines";
  ProMsgBorder = "Border";
  ProMsgResistance = "Resistance";
  ProMsgReactance = "Reactance";
  ProMsgColumn = "Column";
  ProMsgSeparator = "Separator";
  ProMsgSegment = "Segment ";
  ProMsgFunnel = "Funnel";
  ProMsgN000 = "0.00 %";
  ProMsgExceedsQuota = "Exceeds quota";
  ProMsgWithinQuota = " within quota";
  ProMsgOrMoreBelowQuota = " or more below quota";
  ProMsgCalendar = "Calendar";
  ProMsgDeltaPoint = "DeltaPoint";
  ProMsgImagePoint = "ImagePoint";
  ProMsgImageBar = "ImageBar";
  ProMsgSeriesTextFieldIndexShouldBeGreater = "SeriesText: Field index should be greater than zero.";
  ProMsgOrigin = "Origin";
  ProMsgTransparency = "Transparency";
  ProMsgBox = "Box";
  ProMsgExtrOut = "ExtrOut";
  ProMsgMildOut = "MildOut";
  ProMsgPageNumber = "Page Number";
  ProMsgTextFile = "Text File";
  ProMsgDragPoint = "Drag Point";
  ProMsgOpportunityValues = "OpportunityValues";
  ProMsgQuoteValues = "QuoteValues";
  ProMsgSmoothing = "Smoothing";
  ProMsgCrossPoints = "Cross Points";
  ProMsgN3DGridTranspose = "3D Grid Transpose";
  ProMsgCompression = "Compression";
  ProMsgExtraLegend = "Extra Legend";
  ProMsgCloseLocationValue = "Close Location\rValue";
  ProMsgOnBalanceVolume = "On Balance\rVolume";
  ProMsgCommodityChannelIndex = "Commodity\rChannel Index";
  ProMsgVolumeOscillator = "Volume\rOscillator";
  ProMsgSeriesAnimation = "Series Animation";
  ProMsgPointFigure = "Point & Figure";
  ProMsgUp = "Up";
  ProMsgDown = "Down";
  ProMsgGanttDrag = "Gantt Drag";
  ProMsgXMLFile = "XML file";
  ProMsgGridBand = "Grid Band";
  ProMsgPerformance = "Performance";
  ProMsgGauge = "Gauge";
  ProMsgGauges = "Gauges";
  ProMsgEndZ = "EndZ";
  ProMsgVector3D = "Vector 3D";
  ProMsgN3D3 = "3D";
  ProMsgTower = "Tower";
  ProMsgSingleColor = "Single Color";
  ProMsgCover = "Cover";
  ProMsgCone = "Cone";
  ProMsgPieSlices = "Pie Slices";
  ProMsgStop = "Stop";
  ProMsgExecute = "Execute !";
  ProMsgThemes = "Themes";
  ProMsgN2DLighting = "2D Lighting";
  ProMsgCurrent = "Current";
  ProMsgCorrelation = "Correlation";
  ProMsgVariance = "Variance";
  ProMsgBubble3D = "Bubble 3D";
  ProMsgHorizontalHistogram = "Horizontal\rHistogram";
  ProMsgPerimeter = "Perimeter";
  ProMsgSurfaceNearest = "Surface Nearest";
  ProMsgAxisScroll = "Axis Scroll";
  ProMsgRectangle = "Rectangle";
  ProMsgPolarBar = "Polar Bar";
  ProMsgWapBitmap = "Wap Bitmap";
  ProMsgWapBitmapsWbmpWbmp = "Wap Bitmaps (*.wbmp)|*.wbmp";
  ProMsgClipSeries = "Clip Series";
  ProMsgSeriesBand = "Series Band";
  ProMsgFacts = "Facts";
  ProMsgDownsampling = "Downsampling";
  ProMsgSelector = "Selector";
  ProMsgLegendScrollbar = "Legend Scrollbar";
  ProMsgDataTable = "Data Table";
}

void PlotProCoShutdown() {
  for (std::string* Text : PlotProCoTexts()) Text->clear();
}
