/*
 * Turns one macro list of name and text pairs into global string variables, a compile-time count
 * and an ordered table of addresses. PLOT_CONST_TEXTS applies the macro passed as X to each pair,
 * so the caller decides what an entry becomes: a declaration, a definition, an address, an
 * assignment or a +1. Code can read a variable by name or walk PlotConstTexts(), and both ways
 * reach the same object. PlotConstStartup must run before the texts are used, and
 * PlotFileExtension must have its final value by then, because the start-up copies it into the
 * file texts.
 */
#pragma once
// The first table of the chart library's texts: messages, formats, gallery
// names, menu captions and file-dialog filters.
// Filled in table order by the start-up, emptied by the shut-down; a
// translation may replace any of them before forms are built. Registries
// keep pointers to these variables, not copies. "\r" breaks a gallery name
// into two lines.
#include <string>
#include <vector>

// The extension of the native chart file, without its point; the file texts
// are composed with it at start-up.
extern std::string PlotFileExtension;

// The table in order: each text variable with its English text. The one list
// from which the variables, the table and the start-up follow.
#define PLOT_CONST_TEXTS(X) \
  X(MsgTest, "Test...") \
  X(MsgFirstLegendValueMustBe0, "First Legend Value must be > 0") \
  X(MsgLegendColorWidthMustBe0, "Legend Color Width must be > 0%") \
  X(MsgNoParentChartToValidateDataSource, "No ParentChart to validate DataSource") \
  X(MsgNoValidDataSourceS, "No valid DataSource: %s") \
  X(MsgFillSampleValuesNumValuesMustBe0, "FillSampleValues NumValues must be > 0") \
  X(MsgDateTimeAxisCannotBeLogarithmic, "DateTime Axis cannot be Logarithmic") \
  X(MsgLogarithmicAxisMinAndMaxValues, "Logarithmic Axis Min and Max values should be >= 0") \
  X(MsgLabelsSeparationMustBeGreaterThan, "Labels Separation % must be greater than 0") \
  X(MsgAxisIncrementMustBe0, "Axis increment must be >= 0") \
  X(MsgAxisMinimumValueMustBeMaximum, "Axis Minimum Value must be <= Maximum") \
  X(MsgAxisMaximumValueMustBeMinimum, "Axis Maximum Value must be >= Minimum") \
  X(MsgAxisLogarithmicBaseShouldBe1, "Axis Logarithmic Base should be <> 1 and > 0") \
  X(MsgMaxPointsPerPageMustBe0, "MaxPointsPerPage must be >= 0") \
  X(MsgN3DEffectPercentMustBeBetween, "3D effect percent must be between %d and %d") \
  X(MsgCircularSeriesDependencesAreNotAllowed, "Circular Series dependences are not allowed") \
  X(MsgN16kColorOrGreaterRequiredTo, "16k Color or greater required to get better look") \
  X(MsgShowPageOf, "%s of %s") \
  X(MsgShowPageOfTwoLines, "%s\rof %s") \
  X(MsgDefaultPercentFormat, "##0.## %") \
  X(MsgDefaultValueFormat, "#,##0.###") \
  X(MsgAxisExponentFormat, "#.0 \"x10\" E+0") \
  X(MsgAxisTitle, "Axis Title") \
  X(MsgAxisLabels, "Axis Labels") \
  X(MsgRefreshIntervalMustBeBetween0, "Refresh Interval must be between 0 and 60") \
  X(MsgSeriesParentChartIsNotMyself, "Series.ParentChart is not myself!") \
  X(MsgLine, "Line") \
  X(MsgPoint, "Point") \
  X(MsgArea, "Area") \
  X(MsgBar, "Bar") \
  X(MsgHorizontalBar, "Horizontal\rBar") \
  X(MsgStack, "Stack") \
  X(MsgPie, "Pie") \
  X(MsgCircled, "Circled") \
  X(MsgFastLine, "Fast Line") \
  X(MsgHorizontalLine, "Horizontal\rLine") \
  X(MsgCars, "Cars") \
  X(MsgPhones, "Phones") \
  X(MsgTables, "Tables") \
  X(MsgMonitors, "Monitors") \
  X(MsgLamps, "Lamps") \
  X(MsgKeyboards, "Keyboards") \
  X(MsgBikes, "Bikes") \
  X(MsgChairs, "Chairs") \
  X(MsgCourierNew, "Courier New") \
  X(MsgEditingS, "Editing %s") \
  X(MsgStandard, "Standard") \
  X(MsgExtended, "Extended") \
  X(MsgFunctions, "Functions") \
  X(MsgEditChart, "E&dit Chart...") \
  X(MsgPrintPreview, "&Print Preview...") \
  X(MsgExportChart, "E&xport Chart...") \
  X(MsgCustomAxes, "Custom Axes...") \
  X(MsgSInvalidEditorClassS, "%s: Invalid Editor Class: %s") \
  X(MsgSHasNoEditorDialog, "%s: has no Editor Dialog") \
  X(MsgArrow, "Arrow") \
  X(MsgFinish, "&Finish") \
  X(MsgNext, "&Next >") \
  X(MsgGantt, "Gantt") \
  X(MsgDesign, "Design") \
  X(MsgPrototyping, "Prototyping") \
  X(MsgDevelopment, "Development") \
  X(MsgSales, "Sales") \
  X(MsgMarketing, "Marketing") \
  X(MsgTesting, "Testing") \
  X(MsgManufac, "Manufac.") \
  X(MsgDebugging, "Debugging") \
  X(MsgNewVersion, "New Version") \
  X(MsgBanking, "Banking") \
  X(MsgChangeSeriesTitle, "Change Series Title") \
  X(MsgNewSeriesTitle, "New Series Title:") \
  X(MsgDateTime, "DateTime") \
  X(MsgTopAxis, "Top Axis") \
  X(MsgBottomAxis, "Bottom Axis") \
  X(MsgLeftAxis, "Left Axis") \
  X(MsgRightAxis, "Right Axis") \
  X(MsgDeleteS, "Delete %s ?") \
  X(MsgDateTimeFormat, "DateTime For&mat:") \
  X(MsgDefault, "Default") \
  X(MsgValuesFormat, "Values For&mat:") \
  X(MsgMaximum, "Maximum") \
  X(MsgMinimum, "Minimum") \
  X(MsgDesiredSIncrement, "Desired %s Increment") \
  X(MsgIncorrectValueReasonS, "Incorrect value. Reason: %s") \
  X(MsgEnterNumberOfDaysHhNn, "Enter [Number of Days] [hh:nn:ss]") \
  X(MsgApplyChanges, "Apply Changes ?") \
  X(MsgSelectedSeries, "(Selected Series)") \
  X(MsgRefreshData, "&Refresh Data") \
  X(MsgN8, "8") \
  X(MsgN414, "414") \
  X(MsgN347, "347") \
  X(MsgAdd, "Add") \
  X(MsgSubtract, "Subtract") \
  X(MsgMultiply, "Multiply") \
  X(MsgDivide, "Divide") \
  X(MsgHigh, "High") \
  X(MsgLow, "Low") \
  X(MsgAverage, "Average") \
  X(MsgShape, "Shape") \
  X(MsgBubble, "Bubble") \
  X(MsgCopy, "Copy") \
  X(MsgNone, "(none)") \
  X(MsgPrivateDeclarations, "{ Private declarations }") \
  X(MsgPublicDeclarations, "{ Public declarations }") \
  X(MsgArial, "Arial") \
  X(MsgPointerSizeMustBeGreaterThan, "Pointer size must be greater than zero") \
  X(MsgAdditional, "Additional") \
  X(MsgDataControls, "Data Controls") \
  X(MsgQReport, "QReport") \
  X(MsgDataset, "Dataset") \
  X(MsgDataset2, "&Dataset:") \
  X(MsgSingleRecord, "Single Record") \
  X(MsgDataSource, "&DataSource:") \
  X(MsgSummary, "Summary") \
  X(MsgFunctionPeriodShouldBe0, "Function Period should be >= 0") \
  X(MsgBusiness, "Business") \
  X(MsgPlotwickWizard, "Plotwick Wizard") \
  X(MsgClear, "Clea&r") \
  X(MsgBrowse, "B&rowse...") \
  X(MsgAreYouSureThatYouWant, "Are you sure that you want to close the Plotwick Wizard ?") \
  X(MsgFieldSDoesNotExist, "Field %s does not exist") \
  X(MsgDepthRight, "Depth Right") \
  X(MsgOther, "Other") \
  X(MsgAbc, "abc") \
  X(MsgN123, "123") \
  X(MsgX, "X") \
  X(MsgY, "Y") \
  X(MsgPie2, "Pie") \
  X(MsgBar2, "Bar") \
  X(MsgAngle, "Angle") \
  X(MsgStart, "Start") \
  X(MsgEnd, "End") \
  X(MsgNextTask, "NextTask") \
  X(MsgRadius, "Radius") \
  X(MsgEndX, "EndX") \
  X(MsgEndY, "EndY") \
  X(MsgLegend, "Legend") \
  X(MsgTitle, "Title") \
  X(MsgFooter, "Footer") \
  X(MsgPeriod, "Period") \
  X(MsgPeriodRange, "Period range") \
  X(MsgCalculateSEvery, "Calculate %s every:") \
  X(MsgSmallDots, "Small Dots") \
  X(MsgInvalidChartInPwkFile, "Invalid Chart in *." + PlotFileExtension + " file") \
  X(MsgWrongPwkFileFormat, "Wrong *." + PlotFileExtension + " file format") \
  X(MsgEmptyPwkFile, "Empty *." + PlotFileExtension + " file") \
  X(MsgChartAxes, "Chart Axes") \
  X(MsgChartAxesPropertiesAndEvents, "Chart Axes properties and events") \
  X(MsgChartWalls, "Chart Walls") \
  X(MsgChartWallsPropertiesAndEvents, "Chart Walls properties and events") \
  X(MsgChartTitles, "Chart Titles") \
  X(MsgChartTitlesPropertiesAndEvents, "Chart Titles properties and events") \
  X(MsgChart3D, "Chart 3D") \
  X(MsgChart3DPropertiesAndEvents, "Chart 3D properties and events") \
  X(MsgCustom, "Custom ") \
  X(MsgSeries, "Series") \
  X(MsgSeries2, "Series...") \
  X(MsgPageDOfD, "Page %d of %d") \
  X(MsgDBytes, "%d bytes") \
  X(MsgFirst, "First") \
  X(MsgPrior, "Prior") \
  X(MsgNext2, "Next") \
  X(MsgLast, "Last") \
  X(MsgInsert, "Insert") \
  X(MsgDelete, "Delete") \
  X(MsgEdit, "Edit") \
  X(MsgPost, "Post") \
  X(MsgCancel, "Cancel") \
  X(MsgAll, "(all)") \
  X(MsgIndex, "Index") \
  X(MsgText, "Text") \
  X(MsgAsBitmap, "as &Bitmap") \
  X(MsgBitmapsBmpBmp, "Bitmaps (*.bmp)|*.bmp") \
  X(MsgAsMetafile, "as &Metafile") \
  X(MsgEnhancedMetafilesEmfEmfMetafilesWmf, "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf") \
  X(MsgPanelPropertyIsNotSetIn, "Panel property is not set in Export format") \
  X(MsgNormal, "Normal") \
  X(MsgNoBorder, "No Border") \
  X(MsgDotted, "Dotted") \
  X(MsgColors, "Colors") \
  X(MsgFilled, "Filled") \
  X(MsgMarks, "Marks") \
  X(MsgStairs, "Stairs") \
  X(MsgPoints, "Points") \
  X(MsgHeight, "Height") \
  X(MsgHollow, "Hollow") \
  X(MsgPoint2D, "Point 2D") \
  X(MsgTriangle, "Triangle") \
  X(MsgStar, "Star") \
  X(MsgCircle, "Circle") \
  X(MsgDownTri, "Down Tri.") \
  X(MsgCross, "Cross") \
  X(MsgDiamond, "Diamond") \
  X(MsgNoLines, "No Lines") \
  X(MsgStack100, "Stack 100%") \
  X(MsgPyramid, "Pyramid") \
  X(MsgEllipse, "Ellipse") \
  X(MsgInvPyramid, "Inv. Pyramid") \
  X(MsgSides, "Sides") \
  X(MsgSideAll, "Side All") \
  X(MsgPatterns, "Patterns") \
  X(MsgExploded, "Exploded") \
  X(MsgShadow, "Shadow") \
  X(MsgSemiPie, "Semi Pie") \
  X(MsgRectangle, "Rectangle") \
  X(MsgVertLine, "Vert.Line") \
  X(MsgHorizLine, "Horiz.Line") \
  X(MsgLine2, "Line") \
  X(MsgCube, "Cube") \
  X(MsgDiagCross, "Diag.Cross") \
  X(MsgCanNotFindTempFolder, "Can not find Temp folder") \
  X(MsgCanNotCreateTempFile, "Can not create Temp file") \
  X(MsgCanNotEmailPlotwickMapiError, "Can not email Plotwick. Mapi Error: %d") \
  X(MsgSeriesDeleteValueIndexDOutOf, "Series Delete: ValueIndex %d out of bounds (0 to %d).") \
  X(MsgNoSeriesSelected, "No Series selected") \
  X(MsgErrorCodeDDownloadingChartFrom, "Error code: %d downloading Chart from URL: %s") \
  X(MsgErrorCodeDDownloadingSeriesData, "Error code: %d downloading Series data from URL: %s") \
  X(MsgAsJPEG, "as &JPEG") \
  X(MsgJPEGFilesJpgJpg, "JPEG files (*.jpg)|*.jpg") \
  X(MsgAsGIF, "as &GIF") \
  X(MsgGIFFilesGifGif, "GIF files (*.gif)|*.gif") \
  X(MsgAsPNG, "as &PNG") \
  X(MsgPNGFilesPngPng, "PNG files (*.png)|*.png") \
  X(MsgAsPCX, "as PC&X") \
  X(MsgPCXFilesPcxPcx, "PCX files (*.pcx)|*.pcx") \
  X(MsgAsVMLHTM, "as &VML (HTM)") \
  X(MsgVMLFilesHtmHtm, "VML files (*.htm)|*.htm") \
  X(MsgLanguage, "&Language...") \
  X(MsgGradient, "Gradient") \
  X(MsgDoYouWantToSaveS, "Do you want to save %s?") \
  X(MsgPlotwickFilesPwkPwk, "Plotwick files " + ("(*." + PlotFileExtension + ")|*." + PlotFileExtension)) \
  X(MsgProperty, "Property") \
  X(MsgValue, "Value") \
  X(MsgYes, "Yes") \
  X(MsgNo, "No") \
  X(MsgImage, "(image)") \
  X(MsgYFX, "y = f(x)") \
  X(MsgAsPDF, "as &PDF") \
  X(MsgPDFFilesPdfPdf, "PDF files (*.pdf)|*.pdf") \
  X(MsgAsPostScript, "as PostScript") \
  X(MsgPostScriptFilesEpsEps, "PostScript files (*.eps)|*.eps") \
  X(MsgHorizontalArea, "Horizontal\rArea") \
  X(MsgSelfStacked, "Self Stacked") \
  X(MsgDarkBorder, "Dark Border") \
  X(MsgSelectDatabaseFolder, "Select database folder") \
  X(MsgAlias, "&Alias:") \
  X(MsgConnection, "&Connection:") \
  X(MsgApply, "&Apply") \
  X(MsgAddNewGroup, "Add new group") \
  X(MsgChangeGroupName, "Change group name") \
  X(MsgGroupName, "Group name:") \
  X(MsgMedian, "Median") \
  X(MsgMode, "Mode") \
  X(MsgOptions, "&Options...") \
  X(MsgDepthTop, "Depth Top") \
  X(MsgN2D, "2D") \
  X(MsgOutline, "Outline") \
  X(MsgSpaceDelimitedTextFilesTxtTxt, "Space delimited text files (*.txt)|*.txt") \
  X(MsgTabDelimitedTextFilesTxtTxt, "Tab delimited text files (*.txt)|*.txt") \
  X(MsgCommaDelimitedTextFilesCsvCsv, "Comma delimited text files (*.csv)|*.csv") \
  X(MsgColonDelimitedTextFilesTxtTxt, "Colon delimited text files (*.txt)|*.txt") \
  X(MsgCustomDelimitedTextFilesTxtTxt, "Custom delimited text files (*.txt)|*.txt") \
  X(MsgXMLFilesXmlXml, "XML files (*.xml)|*.xml") \
  X(MsgHTMLFilesHtmHtm, "HTML files (*.htm)|*.htm") \
  X(MsgMicrosoftExcelFilesXlsXls, "Microsoft Excel files (*.xls)|*.xls") \
  X(MsgOrthoRight, "Ortho Right") \
  X(MsgOrthoLeft, "Ortho Left") \
  X(MsgN3DFront, "3D Front") \
  X(MsgN3DRight, "3D Right") \
  X(MsgN3DLeft, "3D Left") \
  X(MsgAsSVG, "as &SVG") \
  X(MsgSVGFilesSvgSvg, "SVG files (*.svg)|*.svg") \
  X(MsgSubTitle, "SubTitle") \
  X(MsgSubFoot, "SubFoot")

// Uses the name of a pair and drops the text: the first entry becomes extern std::string MsgTest.
// The extern lets many sources include this header and share one variable, whose single definition
// comes from expanding the same list in PlotConst.cpp. Names must be unique in the list: a
// repeated one would pass here, as a declaration may be repeated, but its second definition would
// not compile. Equal texts under different names, such as MsgPie and MsgPie2, are separate
// variables, so a translation can word each one differently.
#define PLOT_CONST_TEXTS_DECLARE(Name, Text) extern std::string Name;
// The list is one logical line, so each entry but the last ends in a backslash with nothing after
// it. A line comment inside it would swallow all later entries, as lines are joined before
// comments are removed. A text may be an expression, but a comma outside quotes and parentheses
// would split it into a further macro argument, and each + needs a std::string on one side. That
// is why MsgPlotwickFilesPwkPwk has inner parentheses; with "pwk" it becomes "Plotwick files
// (*.pwk)|*.pwk". An entry added at the end leaves the indices of the others unchanged, one in the
// middle shifts those after it.
PLOT_CONST_TEXTS(PLOT_CONST_TEXTS_DECLARE)
#undef PLOT_CONST_TEXTS_DECLARE

// The number of texts of the table.
#define PLOT_CONST_TEXTS_COUNT(Name, Text) +1
constexpr int PlotConstTextCount = 0 PLOT_CONST_TEXTS(PLOT_CONST_TEXTS_COUNT);
#undef PLOT_CONST_TEXTS_COUNT
// The text variables in table order.
const std::vector<std::string*>& PlotConstTexts();
// Assigns every text anew, so translations have to be applied after it, and a second call brings
// back the English ones. Set PlotFileExtension first: a later change does not reach texts already
// composed. Call it from main or later, since during static initialization the strings of another
// source file may not be constructed yet. A translated format must keep its placeholders in kind
// and order: MsgPageDOfD with 2 and 5 reads "Page 2 of 5", and MsgErrorCodeDDownloadingChartFrom
// takes a number before a string. In file filters only the part before each "|" pattern is
// wording; the pattern itself must stay.
void PlotConstStartup();
// Walks the same table as PlotConstTexts() returns, so a new list entry is covered without a
// change here. The variables are emptied but not destroyed: a pointer to one of them stays valid
// and then reads as an empty string, while a c_str() result or a view taken earlier must no longer
// be used. Whoever still shows texts has to finish before this call. PlotFileExtension is not in
// the table and keeps its value, so another PlotConstStartup composes the same file texts again;
// translations are lost and must be applied once more.
void PlotConstShutdown();
