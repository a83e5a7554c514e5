#include "chart/engine/texts/PlotConst.h"

std::string PlotFileExtension = "pwk";

std::string MsgTest;
std::string MsgFirstLegendValueMustBe0;
std::string MsgLegendColorWidthMustBe0;
std::string MsgNoParentChartToValidateDataSource;
std::string MsgNoValidDataSourceS;
std::string MsgFillSampleValuesNumValuesMustBe0;
std::string MsgDateTimeAxisCannotBeLogarithmic;
std::string MsgLogarithmicAxisMinAndMaxValues;
std::string MsgLabelsSeparationMustBeGreaterThan;
std::string MsgAxisIncrementMustBe0;
std::string MsgAxisMinimumValueMustBeMaximum;
std::string MsgAxisMaximumValueMustBeMinimum;
std::string MsgAxisLogarithmicBaseShouldBe1;
std::string MsgMaxPointsPerPageMustBe0;
std::string MsgN3DEffectPercentMustBeBetween;
std::string MsgCircularSeriesDependencesAreNotAllowed;
std::string MsgN16kColorOrGreaterRequiredTo;
std::string MsgShowPageOf;
std::string MsgShowPageOfTwoLines;
std::string MsgDefaultPercentFormat;
std::string MsgDefaultValueFormat;
std::string MsgAxisExponentFormat;
std::string MsgAxisTitle;
std::string MsgAxisLabels;
std::string MsgRefreshIntervalMustBeBetween0;
std::string MsgSeriesParentChartIsNotMyself;
std::string MsgLine;
std::string MsgPoint;
std::string MsgArea;
std::string MsgBar;
std::string MsgHorizontalBar;
std::string MsgStack;
std::string MsgPie;
std::string MsgCircled;
std::string MsgFastLine;
std::string MsgHorizontalLine;
std::string MsgCars;
std::string MsgPhones;
std::string MsgTables;
std::string MsgMonitors;
std::string MsgLamps;
std::string MsgKeyboards;
std::string MsgBikes;
std::string MsgChairs;
std::string MsgCourierNew;
std::string MsgEditingS;
std::string MsgStandard;
std::string MsgExtended;
std::string MsgFunctions;
std::string MsgEditChart;
std::string MsgPrintPreview;
std::string MsgExportChart;
std::string MsgCustomAxes;
std::string MsgSInvalidEditorClassS;
std::string MsgSHasNoEditorDialog;
std::string MsgArrow;
std::string MsgFinish;
std::string MsgNext;
std::string MsgGantt;
std::string MsgDesign;
std::string MsgPrototyping;
std::string MsgDevelopment;
std::string MsgSales;
std::string MsgMarketing;
std::string MsgTesting;
std::string MsgManufac;
std::string MsgDebugging;
std::string MsgNewVersion;
std::string MsgBanking;
std::string MsgChangeSeriesTitle;
std::string MsgNewSeriesTitle;
std::string MsgDateTime;
std::string MsgTopAxis;
std::string MsgBottomAxis;
std::string MsgLeftAxis;
std::string MsgRightAxis;
std::string MsgDeleteS;
std::string MsgDateTimeFormat;
std::string MsgDefault;
std::string MsgValuesFormat;
std::string MsgMaximum;
std::string MsgMinimum;
std::string MsgDesiredSIncrement;
std::string MsgIncorrectValueReasonS;
std::string MsgEnterNumberOfDaysHhNn;
std::string MsgApplyChanges;
std::string MsgSelectedSeries;
std::string MsgRefreshData;
std::string MsgN8;
std::string MsgN414;
std::string MsgN347;
std::string MsgAdd;
std::string MsgSubtract;
std::string MsgMultiply;
std::string MsgDivide;
std::string MsgHigh;
std::string MsgLow;
std::string MsgAverage;
std::string MsgShape;
std::string MsgBubble;
std::string MsgCopy;
std::string MsgNone;
std::string MsgPrivateDeclarations;
std::string MsgPublicDeclarations;
std::string MsgArial;
std::string MsgPointerSizeMustBeGreaterThan;
std::string MsgAdditional;
std::string MsgDataControls;
std::string MsgQReport;
std::string MsgDataset;
std::string MsgDataset2;
std::string MsgSingleRecord;
std::string MsgDataSource;
std::string MsgSummary;
std::string MsgFunctionPeriodShouldBe0;
std::string MsgBusiness;
std::string MsgPlotwickWizard;
std::string MsgClear;
std::string MsgBrowse;
std::string MsgAreYouSureThatYouWant;
std::string MsgFieldSDoesNotExist;
std::string MsgDepthRight;
std::string MsgOther;
std::string MsgAbc;
std::string MsgN123;
std::string MsgX;
std::string MsgY;
std::string MsgPie2;
std::string MsgBar2;
std::string MsgAngle;
std::string MsgStart;
std::string MsgEnd;
std::string MsgNextTask;
std::string MsgRadius;
std::string MsgEndX;
std::string MsgEndY;
std::string MsgLegend;
std::string MsgTitle;
std::string MsgFooter;
std::string MsgPeriod;
std::string MsgPeriodRange;
std::string MsgCalculateSEvery;
std::string MsgSmallDots;
std::string MsgInvalidChartInPwkFile;
std::string MsgWrongPwkFileFormat;
std::string MsgEmptyPwkFile;
std::string MsgChartAxes;
std::string MsgChartAxesPropertiesAndEvents;
std::string MsgChartWalls;
std::string MsgChartWallsPropertiesAndEvents;
std::string MsgChartTitles;
std::string MsgChartTitlesPropertiesAndEvents;
std::string MsgChart3D;
std::string MsgChart3DPropertiesAndEvents;
std::string MsgCustom;
std::string MsgSeries;
std::string MsgSeries2;
std::string MsgPageDOfD;
std::string MsgDBytes;
std::string MsgFirst;
std::string MsgPrior;
std::string MsgNext2;
std::string MsgLast;
std::string MsgInsert;
std::string MsgDelete;
std::string MsgEdit;
std::string MsgPost;
std::string MsgCancel;
std::string MsgAll;
std::string MsgIndex;
std::string MsgText;
std::string MsgAsBitmap;
std::string MsgBitmapsBmpBmp;
std::string MsgAsMetafile;
std::string MsgEnhancedMetafilesEmfEmfMetafilesWmf;
std::string MsgPanelPropertyIsNotSetIn;
std::string MsgNormal;
std::string MsgNoBorder;
std::string MsgDotted;
std::string MsgColors;
std::string MsgFilled;
std::string MsgMarks;
std::string MsgStairs;
std::string MsgPoints;
std::string MsgHeight;
std::string MsgHollow;
std::string MsgPoint2D;
std::string MsgTriangle;
std::string MsgStar;
std::string MsgCircle;
std::string MsgDownTri;
std::string MsgCross;
std::string MsgDiamond;
std::string MsgNoLines;
std::string MsgStack100;
std::string MsgPyramid;
std::string MsgEllipse;
std::string MsgInvPyramid;
std::string MsgSides;
std::string MsgSideAll;
std::string MsgPatterns;
std::string MsgExploded;
std::string MsgShadow;
std::string MsgSemiPie;
std::string MsgRectangle;
std::string MsgVertLine;
std::string MsgHorizLine;
std::string MsgLine2;
std::string MsgCube;
std::string MsgDiagCross;
std::string MsgCanNotFindTempFolder;
std::string MsgCanNotCreateTempFile;
std::string MsgCanNotEmailPlotwickMapiError;
std::string MsgSeriesDeleteValueIndexDOutOf;
std::string MsgNoSeriesSelected;
std::string MsgErrorCodeDDownloadingChartFrom;
std::string MsgErrorCodeDDownloadingSeriesData;
std::string MsgAsJPEG;
std::string MsgJPEGFilesJpgJpg;
std::string MsgAsGIF;
std::string MsgGIFFilesGifGif;
std::string MsgAsPNG;
std::string MsgPNGFilesPngPng;
std::string MsgAsPCX;
std::string MsgPCXFilesPcxPcx;
std::string MsgAsVMLHTM;
std::string MsgVMLFilesHtmHtm;
std::string MsgLanguage;
std::string MsgGradient;
std::string MsgDoYouWantToSaveS;
std::string MsgPlotwickFilesPwkPwk;
std::string MsgProperty;
std::string MsgValue;
std::string MsgYes;
std::string MsgNo;
std::string MsgImage;
std::string MsgYFX;
std::string MsgAsPDF;
std::string MsgPDFFilesPdfPdf;
std::string MsgAsPostScript;
std::string MsgPostScriptFilesEpsEps;
std::string MsgHorizontalArea;
std::string MsgSelfStacked;
std::string MsgDarkBorder;
std::string MsgSelectDatabaseFolder;
std::string MsgAlias;
std::string MsgConnection;
std::string MsgApply;
std::string MsgAddNewGroup;
std::string MsgChangeGroupName;
std::string MsgGroupName;
std::string MsgMedian;
std::string MsgMode;
std::string MsgOptions;
std::string MsgDepthTop;
std::string MsgN2D;
std::string MsgOutline;
std::string MsgSpaceDelimitedTextFilesTxtTxt;
std::string MsgTabDelimitedTextFilesTxtTxt;
std::string MsgCommaDelimitedTextFilesCsvCsv;
std::string MsgColonDelimitedTextFilesTxtTxt;
std::string MsgCustomDelimitedTextFilesTxtTxt;
std::string MsgXMLFilesXmlXml;
std::string MsgHTMLFilesHtmHtm;
std::string MsgMicrosoftExcelFilesXlsXls;
std::string MsgOrthoRight;
std::string MsgOrthoLeft;
std::string MsgN3DFront;
std::string MsgN3DRight;
std::string MsgN3DLeft;
std::string MsgAsSVG;
std::string MsgSVGFilesSvgSvg;
std::string MsgSubTitle;
std::string MsgSubFoot;

const std::vector<std::string*>& PlotConstTexts() {
  static const std::vector<std::string*> Table = {
      &MsgTest,
      &MsgFirstLegendValueMustBe0,
      &MsgLegendColorWidthMustBe0,
      &MsgNoParentChartToValidateDataSource,
      &MsgNoValidDataSourceS,
      &MsgFillSampleValuesNumValuesMustBe0,
      &MsgDateTimeAxisCannotBeLogarithmic,
      &MsgLogarithmicAxisMinAndMaxValues,
      &MsgLabelsSeparationMustBeGreaterThan,
      &MsgAxisIncrementMustBe0,
      &MsgAxisMinimumValueMustBeMaximum,
      &MsgAxisMaximumValueMustBeMinimum,
      &MsgAxisLogarithmicBaseShouldBe1,
      &MsgMaxPointsPerPageMustBe0,
      &MsgN3DEffectPercentMustBeBetween,
      &MsgCircularSeriesDependencesAreNotAllowed,
      &MsgN16kColorOrGreaterRequiredTo,
      &MsgShowPageOf,
      &MsgShowPageOfTwoLines,
      &MsgDefaultPercentFormat,
      &MsgDefaultValueFormat,
      &MsgAxisExponentFormat,
      &MsgAxisTitle,
      &MsgAxisLabels,
      &MsgRefreshIntervalMustBeBetween0,
      &MsgSeriesParentChartIsNotMyself,
      &MsgLine,
      &MsgPoint,
      &MsgArea,
      &MsgBar,
      &MsgHorizontalBar,
      &MsgStack,
      &MsgPie,
      &MsgCircled,
      &MsgFastLine,
      &MsgHorizontalLine,
      &MsgCars,
      &MsgPhones,
      &MsgTables,
      &MsgMonitors,
      &MsgLamps,
      &MsgKeyboards,
      &MsgBikes,
      &MsgChairs,
      &MsgCourierNew,
      &MsgEditingS,
      &MsgStandard,
      &MsgExtended,
      &MsgFunctions,
      &MsgEditChart,
      &MsgPrintPreview,
      &MsgExportChart,
      &MsgCustomAxes,
      &MsgSInvalidEditorClassS,
      &MsgSHasNoEditorDialog,
      &MsgArrow,
      &MsgFinish,
      &MsgNext,
      &MsgGantt,
      &MsgDesign,
      &MsgPrototyping,
      &MsgDevelopment,
      &MsgSales,
      &MsgMarketing,
      &MsgTesting,
      &MsgManufac,
      &MsgDebugging,
      &MsgNewVersion,
      &MsgBanking,
      &MsgChangeSeriesTitle,
      &MsgNewSeriesTitle,
      &MsgDateTime,
      &MsgTopAxis,
      &MsgBottomAxis,
      &MsgLeftAxis,
      &MsgRightAxis,
      &MsgDeleteS,
      &MsgDateTimeFormat,
      &MsgDefault,
      &MsgValuesFormat,
      &MsgMaximum,
      &MsgMinimum,
      &MsgDesiredSIncrement,
      &MsgIncorrectValueReasonS,
      &MsgEnterNumberOfDaysHhNn,
      &MsgApplyChanges,
      &MsgSelectedSeries,
      &MsgRefreshData,
      &MsgN8,
      &MsgN414,
      &MsgN347,
      &MsgAdd,
      &MsgSubtract,
      &MsgMultiply,
      &MsgDivide,
      &MsgHigh,
      &MsgLow,
      &MsgAverage,
      &MsgShape,
      &MsgBubble,
      &MsgCopy,
      &MsgNone,
      &MsgPrivateDeclarations,
      &MsgPublicDeclarations,
      &MsgArial,
      &MsgPointerSizeMustBeGreaterThan,
      &MsgAdditional,
      &MsgDataControls,
      &MsgQReport,
      &MsgDataset,
      &MsgDataset2,
      &MsgSingleRecord,
      &MsgDataSource,
      &MsgSummary,
      &MsgFunctionPeriodShouldBe0,
      &MsgBusiness,
      &MsgPlotwickWizard,
      &MsgClear,
      &MsgBrowse,
      &MsgAreYouSureThatYouWant,
      &MsgFieldSDoesNotExist,
      &MsgDepthRight,
      &MsgOther,
      &MsgAbc,
      &MsgN123,
      &MsgX,
      &MsgY,
      &MsgPie2,
      &MsgBar2,
      &MsgAngle,
      &MsgStart,
      &MsgEnd,
      &MsgNextTask,
      &MsgRadius,
      &MsgEndX,
      &MsgEndY,
      &MsgLegend,
      &MsgTitle,
      &MsgFooter,
      &MsgPeriod,
      &MsgPeriodRange,
      &MsgCalculateSEvery,
      &MsgSmallDots,
      &MsgInvalidChartInPwkFile,
      &MsgWrongPwkFileFormat,
      &MsgEmptyPwkFile,
      &MsgChartAxes,
      &MsgChartAxesPropertiesAndEvents,
      &MsgChartWalls,
      &MsgChartWallsPropertiesAndEvents,
      &MsgChartTitles,
      &MsgChartTitlesPropertiesAndEvents,
      &MsgChart3D,
      &MsgChart3DPropertiesAndEvents,
      &MsgCustom,
      &MsgSeries,
      &MsgSeries2,
      &MsgPageDOfD,
      &MsgDBytes,
      &MsgFirst,
      &MsgPrior,
      &MsgNext2,
      &MsgLast,
      &MsgInsert,
      &MsgDelete,
      &MsgEdit,
      &MsgPost,
      &MsgCancel,
      &MsgAll,
      &MsgIndex,
      &MsgText,
      &MsgAsBitmap,
      &MsgBitmapsBmpBmp,
      &MsgAsMetafile,
      &MsgEnhancedMetafilesEmfEmfMetafilesWmf,
      &MsgPanelPropertyIsNotSetIn,
      &MsgNormal,
      &MsgNoBorder,
      &MsgDotted,
      &MsgColors,
      &MsgFilled,
      &MsgMarks,
      &MsgStairs,
      &MsgPoints,
      &MsgHeight,
      &MsgHollow,
      &MsgPoint2D,
      &MsgTriangle,
      &MsgStar,
      &MsgCircle,
      &MsgDownTri,
      &MsgCross,
      &MsgDiamond,
      &MsgNoLines,
      &MsgStack100,
      &MsgPyramid,
      &MsgEllipse,
      &MsgInvPyramid,
      &MsgSides,
      &MsgSideAll,
      &MsgPatterns,
      &MsgExploded,
      &MsgShadow,
      &MsgSemiPie,
      &MsgRectangle,
      &MsgVertLine,
      &MsgHorizLine,
      &MsgLine2,
      &MsgCube,
      &MsgDiagCross,
      &MsgCanNotFindTempFolder,
      &MsgCanNotCreateTempFile,
      &MsgCanNotEmailPlotwickMapiError,
      &MsgSeriesDeleteValueIndexDOutOf,
      &MsgNoSeriesSelected,
      &MsgErrorCodeDDownloadingChartFrom,
      &MsgErrorCodeDDownloadingSeriesData,
      &MsgAsJPEG,
      &MsgJPEGFilesJpgJpg,
      &MsgAsGIF,
      &MsgGIFFilesGifGif,
      &MsgAsPNG,
      &MsgPNGFilesPngPng,
      &MsgAsPCX,
      &MsgPCXFilesPcxPcx,
      &MsgAsVMLHTM,
      &MsgVMLFilesHtmHtm,
      &MsgLanguage,
      &MsgGradient,
      &MsgDoYouWantToSaveS,
      &MsgPlotwickFilesPwkPwk,
      &MsgProperty,
      &MsgValue,
      &MsgYes,
      &MsgNo,
      &MsgImage,
      &MsgYFX,
      &MsgAsPDF,
      &MsgPDFFilesPdfPdf,
      &MsgAsPostScript,
      &MsgPostScriptFilesEpsEps,
      &MsgHorizontalArea,
      &MsgSelfStacked,
      &MsgDarkBorder,
      &MsgSelectDatabaseFolder,
      &MsgAlias,
      &MsgConnection,
      &MsgApply,
      &MsgAddNewGroup,
      &MsgChangeGroupName,
      &MsgGroupName,
      &MsgMedian,
      &MsgMode,
      &MsgOptions,
      &MsgDepthTop,
      &MsgN2D,
      &MsgOutline,
      &MsgSpaceDelimitedTextFilesTxtTxt,
      &MsgTabDelimitedTextFilesTxtTxt,
      &MsgCommaDelimitedTextFilesCsvCsv,
      &MsgColonDelimitedTextFilesTxtTxt,
      &MsgCustomDelimitedTextFilesTxtTxt,
      &MsgXMLFilesXmlXml,
      &MsgHTMLFilesHtmHtm,
      &MsgMicrosoftExcelFilesXlsXls,
      &MsgOrthoRight,
      &MsgOrthoLeft,
      &MsgN3DFront,
      &MsgN3DRight,
      &MsgN3DLeft,
      &MsgAsSVG,
      &MsgSVGFilesSvgSvg,
      &MsgSubTitle,
      &MsgSubFoot,
  };
  return Table;
}

void PlotConstStartup() {
  MsgTest = "Test...";
  MsgFirstLegendValueMustBe0 = "First Legend Value must be > 0";
  MsgLegendColorWidthMustBe0 = "Legend Color Width must be > 0%";
  MsgNoParentChartToValidateDataSource = "No ParentChart to validate DataSource";
  MsgNoValidDataSourceS = "No valid DataSource: %s";
  MsgFillSampleValuesNumValuesMustBe0 = "FillSampleValues NumValues must be > 0";
  MsgDateTimeAxisCannotBeLogarithmic = "DateTime Axis cannot be Logarithmic";
  MsgLogarithmicAxisMinAndMaxValues = "Logarithmic Axis Min and Max values should be >= 0";
  MsgLabelsSeparationMustBeGreaterThan = "Labels Separation % must be greater than 0";
  MsgAxisIncrementMustBe0 = "Axis increment must be >= 0";
  MsgAxisMinimumValueMustBeMaximum = "Axis Minimum Value must be <= Maximum";
  MsgAxisMaximumValueMustBeMinimum = "Axis Maximum Value must be >= Minimum";
  MsgAxisLogarithmicBaseShouldBe1 = "Axis Logarithmic Base should be <> 1 and > 0";
  MsgMaxPointsPerPageMustBe0 = "MaxPointsPerPage must be >= 0";
  MsgN3DEffectPercentMustBeBetween = "3D effect percent must be between %d and %d";
  MsgCircularSeriesDependencesAreNotAllowed = "Circular Series dependences are not allowed";
  MsgN16kColorOrGreaterRequiredTo = "16k Color or greater required to get better look";
  MsgShowPageOf = "%s of %s";
  MsgShowPageOfTwoLines = "%s\rof %s";
  MsgDefaultPercentFormat = "##0.## %";
  MsgDefaultValueFormat = "#,##0.###";
  MsgAxisExponentFormat = "#.0 \"x10\" E+0";
  MsgAxisTitle = "Axis Title";
  MsgAxisLabels = "Axis Labels";
  MsgRefreshIntervalMustBeBetween0 = "Refresh Interval must be between 0 and 60";
  MsgSeriesParentChartIsNotMyself = "Series.ParentChart is not myself!";
  MsgLine = "Line";
  MsgPoint = "Point";
  MsgArea = "Area";
  MsgBar = "Bar";
  MsgHorizontalBar = "Horizontal\rBar";
  MsgStack = "Stack";
  MsgPie = "Pie";
  MsgCircled = "Circled";
  MsgFastLine = "Fast Line";
  MsgHorizontalLine = "Horizontal\rLine";
  MsgCars = "Cars";
  MsgPhones = "Phones";
  MsgTables = "Tables";
  MsgMonitors = "Monitors";
  MsgLamps = "Lamps";
  MsgKeyboards = "Keyboards";
  MsgBikes = "Bikes";
  MsgChairs = "Chairs";
  MsgCourierNew = "Courier New";
  MsgEditingS = "Editing %s";
  MsgStandard = "Standard";
  MsgExtended = "Extended";
  MsgFunctions = "Functions";
  MsgEditChart = "E&dit Chart...";
  MsgPrintPreview = "&Print Preview...";
  MsgExportChart = "E&xport Chart...";
  MsgCustomAxes = "Custom Axes...";
  MsgSInvalidEditorClassS = "%s: Invalid Editor Class: %s";
  MsgSHasNoEditorDialog = "%s: has no Editor Dialog";
  MsgArrow = "Arrow";
  MsgFinish = "&Finish";
  MsgNext = "&Next >";
  MsgGantt = "Gantt";
  MsgDesign = "Design";
  MsgPrototyping = "Prototyping";
  MsgDevelopment = "Development";
  MsgSales = "Sales";
  MsgMarketing = "Marketing";
  MsgTesting = "Testing";
  MsgManufac = "Manufac.";
  MsgDebugging = "Debugging";
  MsgNewVersion = "New Version";
  MsgBanking = "Banking";
  MsgChangeSeriesTitle = "Change Series Title";
  MsgNewSeriesTitle = "New Series Title:";
  MsgDateTime = "DateTime";
  MsgTopAxis = "Top Axis";
  MsgBottomAxis = "Bottom Axis";
  MsgLeftAxis = "Left Axis";
  MsgRightAxis = "Right Axis";
  MsgDeleteS = "Delete %s ?";
  MsgDateTimeFormat = "DateTime For&mat:";
  MsgDefault = "Default";
  MsgValuesFormat = "Values For&mat:";
  MsgMaximum = "Maximum";
  MsgMinimum = "Minimum";
  MsgDesiredSIncrement = "Desired %s Increment";
  MsgIncorrectValueReasonS = "Incorrect value. Reason: %s";
  MsgEnterNumberOfDaysHhNn = "Enter [Number of Days] [hh:nn:ss]";
  MsgApplyChanges = "Apply Changes ?";
  MsgSelectedSeries = "(Selected Series)";
  MsgRefreshData = "&Refresh Data";
  MsgN8 = "8";
  MsgN414 = "414";
  MsgN347 = "347";
  MsgAdd = "Add";
  MsgSubtract = "Subtract";
  MsgMultiply = "Multiply";
  MsgDivide = "Divide";
  MsgHigh = "High";
  MsgLow = "Low";
  MsgAverage = "Average";
  MsgShape = "Shape";
  MsgBubble = "Bubble";
  MsgCopy = "Copy";
  MsgNone = "(none)";
  MsgPrivateDeclarations = "{ Private declarations }";
  MsgPublicDeclarations = "{ Public declarations }";
  MsgArial = "Arial";
  MsgPointerSizeMustBeGreaterThan = "Pointer size must be greater than zero";
  MsgAdditional = "Additional";
  MsgDataControls = "Data Controls";
  MsgQReport = "QReport";
  MsgDataset = "Dataset";
  MsgDataset2 = "&Dataset:";
  MsgSingleRecord = "Single Record";
  MsgDataSource = "&DataSource:";
  MsgSummary = "Summary";
  MsgFunctionPeriodShouldBe0 = "Function Period should be >= 0";
  MsgBusiness = "Business";
  MsgPlotwickWizard = "Plotwick Wizard";
  MsgClear = "Clea&r";
  MsgBrowse = "B&rowse...";
  MsgAreYouSureThatYouWant = "Are you sure that you want to close the Plotwick Wizard ?";
  MsgFieldSDoesNotExist = "Field %s does not exist";
  MsgDepthRight = "Depth Right";
  MsgOther = "Other";
  MsgAbc = "abc";
  MsgN123 = "123";
  MsgX = "X";
  MsgY = "Y";
  MsgPie2 = "Pie";
  MsgBar2 = "Bar";
  MsgAngle = "Angle";
  MsgStart = "Start";
  MsgEnd = "End";
  MsgNextTask = "NextTask";
  MsgRadius = "Radius";
  MsgEndX = "EndX";
  MsgEndY = "EndY";
  MsgLegend = "Legend";
  MsgTitle = "Title";
  MsgFooter = "Footer";
  MsgPeriod = "Period";
  MsgPeriodRange = "Period range";
  MsgCalculateSEvery = "Calculate %s every:";
  MsgSmallDots = "Small Dots";
  MsgInvalidChartInPwkFile = "Invalid Chart in *." + PlotFileExtension + " file";
  MsgWrongPwkFileFormat = "Wrong *." + PlotFileExtension + " file format";
  MsgEmptyPwkFile = "Empty *." + PlotFileExtension + " file";
  MsgChartAxes = "Chart Axes";
  MsgChartAxesPropertiesAndEvents = "Chart Axes properties and events";
  MsgChartWalls = "Chart Walls";
  MsgChartWallsPropertiesAndEvents = "Chart Walls properties and events";
  MsgChartTitles = "Chart Titles";
  MsgChartTitlesPropertiesAndEvents = "Chart Titles properties and events";
  MsgChart3D = "Chart 3D";
  MsgChart3DPropertiesAndEvents = "Chart 3D properties and events";
  MsgCustom = "Custom ";
  MsgSeries = "Series";
  MsgSeries2 = "Series...";
  MsgPageDOfD = "Page %d of %d";
  MsgDBytes = "%d bytes";
  MsgFirst = "First";
  MsgPrior = "Prior";
  MsgNext2 = "Next";
  MsgLast = "Last";
  MsgInsert = "Insert";
  MsgDelete = "Delete";
  MsgEdit = "Edit";
  MsgPost = "Post";
  MsgCancel = "Cancel";
  MsgAll = "(all)";
  MsgIndex = "Index";
  MsgText = "Text";
  MsgAsBitmap = "as &Bitmap";
  MsgBitmapsBmpBmp = "Bitmaps (*.bmp)|*.bmp";
  MsgAsMetafile = "as &Metafile";
  MsgEnhancedMetafilesEmfEmfMetafilesWmf = "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";
  MsgPanelPropertyIsNotSetIn = "Panel property is not set in Export format";
  MsgNormal = "Normal";
  MsgNoBorder = "No Border";
  MsgDotted = "Dotted";
  MsgColors = "Colors";
  MsgFilled = "Filled";
  MsgMarks = "Marks";
  MsgStairs = "Stairs";
  MsgPoints = "Points";
  MsgHeight = "Height";
  MsgHollow = "Hollow";
  MsgPoint2D = "Point 2D";
  MsgTriangle = "Triangle";
  MsgStar = "Star";
  MsgCircle = "Circle";
  MsgDownTri = "Down Tri.";
  MsgCross = "Cross";
  MsgDiamond = "Diamond";
  MsgNoLines = "No Lines";
  MsgStack100 = "Stack 100%";
  MsgPyramid = "Pyramid";
  MsgEllipse = "Ellipse";
  MsgInvPyramid = "Inv. Pyramid";
  MsgSides = "Sides";
  MsgSideAll = "Side All";
  MsgPatterns = "Patterns";
  MsgExploded = "Exploded";
  MsgShadow = "Shadow";
  MsgSemiPie = "Semi Pie";
  MsgRectangle = "Rectangle";
  MsgVertLine = "Vert.Line";
  MsgHorizLine = "Horiz.Line";
  MsgLine2 = "Line";
  MsgCube = "Cube";
  MsgDiagCross = "Diag.Cross";
  MsgCanNotFindTempFolder = "Can not find Temp folder";
  MsgCanNotCreateTempFile = "Can not create Temp file";
  MsgCanNotEmailPlotwickMapiError = "Can not email Plotwick. Mapi Error: %d";
  MsgSeriesDeleteValueIndexDOutOf = "Series Delete: ValueIndex %d out of bounds (0 to %d).";
  MsgNoSeriesSelected = "No Series selected";
  MsgErrorCodeDDownloadingChartFrom = "Error code: %d downloading Chart from URL: %s";
  MsgErrorCodeDDownloadingSeriesData = "Error code: %d downloading Series data from URL: %s";
  MsgAsJPEG = "as &JPEG";
  MsgJPEGFilesJpgJpg = "JPEG files (*.jpg)|*.jpg";
  MsgAsGIF = "as &GIF";
  MsgGIFFilesGifGif = "GIF files (*.gif)|*.gif";
  MsgAsPNG = "as &PNG";
  MsgPNGFilesPngPng = "PNG files (*.png)|*.png";
  MsgAsPCX = "as PC&X";
  MsgPCXFilesPcxPcx = "PCX files (*.pcx)|*.pcx";
  MsgAsVMLHTM = "as &VML (HTM)";
  MsgVMLFilesHtmHtm = "VML files (*.htm)|*.htm";
  MsgLanguage = "&Language...";
  MsgGradient = "Gradient";
  MsgDoYouWantToSaveS = "Do you want to save %s?";
  MsgPlotwickFilesPwkPwk = "Plotwick files " + ("(*." + PlotFileExtension + ")|*." + PlotFileExtension);
  MsgProperty = "Property";
  MsgValue = "Value";
  MsgYes = "Yes";
  MsgNo = "No";
  MsgImage = "(image)";
  MsgYFX = "y = f(x)";
  MsgAsPDF = "as &PDF";
  MsgPDFFilesPdfPdf = "PDF files (*.pdf)|*.pdf";
  MsgAsPostScript = "as PostScript";
  MsgPostScriptFilesEpsEps = "PostScript files (*.eps)|*.eps";
  MsgHorizontalArea = "Horizontal\rArea";
  MsgSelfStacked = "Self Stacked";
  MsgDarkBorder = "Dark Border";
  MsgSelectDatabaseFolder = "Select database folder";
  MsgAlias = "&Alias:";
  MsgConnection = "&Connection:";
  MsgApply = "&Apply";
  MsgAddNewGroup = "Add new group";
  MsgChangeGroupName = "Change group name";
  MsgGroupName = "Group name:";
  MsgMedian = "Median";
  MsgMode = "Mode";
  MsgOptions = "&Options...";
  MsgDepthTop = "Depth Top";
  MsgN2D = "2D";
  MsgOutline = "Outline";
  MsgSpaceDelimitedTextFilesTxtTxt = "Space delimited text files (*.txt)|*.txt";
  MsgTabDelimitedTextFilesTxtTxt = "Tab delimited text files (*.txt)|*.txt";
  MsgCommaDelimitedTextFilesCsvCsv = "Comma delimited text files (*.csv)|*.csv";
  MsgColonDelimitedTextFilesTxtTxt = "Colon delimited text files (*.txt)|*.txt";
  MsgCustomDelimitedTextFilesTxtTxt = "Custom delimited text files (*.txt)|*.txt";
  MsgXMLFilesXmlXml = "XML files (*.xml)|*.xml";
  MsgHTMLFilesHtmHtm = "HTML files (*.htm)|*.htm";
  MsgMicrosoftExcelFilesXlsXls = "Microsoft Excel files (*.xls)|*.xls";
  MsgOrthoRight = "Ortho Right";
  MsgOrthoLeft = "Ortho Left";
  MsgN3DFront = "3D Front";
  MsgN3DRight = "3D Right";
  MsgN3DLeft = "3D Left";
  MsgAsSVG = "as &SVG";
  MsgSVGFilesSvgSvg = "SVG files (*.svg)|*.svg";
  MsgSubTitle = "SubTitle";
  MsgSubFoot = "SubFoot";
}

void PlotConstShutdown() {
  for (std::string* Text : PlotConstTexts()) Text->clear();
}
