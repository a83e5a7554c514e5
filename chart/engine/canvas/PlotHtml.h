#pragma once
// The HTML subset of chart texts: font changes (FONT with NAME/FAMILY, SIZE,
// COLOR, WEIGHT), B/BOLD/STRONG, I, U, STRIKE, BIG, SMALL, SUB, SUPER, H1..H6,
// PRE, CENTER, BR, P, HR, the empty closing tag, the entities &lt; &gt; &amp;
// &quot; and IMG pictures, measured and drawn on a chart canvas starting from
// the canvas's current font. Unknown tags are drawn as text.
//
// Every text starts from empty font and tag stacks: a tag one text leaves open
// does not change the next one. The canvas font is restored after each text.
#include "chart/engine/canvas/PlotCanvas.h"
#include "platform/classes/Streams.h"

#include <string>

// A tag without its closing ">": "Missing > at " and the text after the "<".
SURVEY_DECLARE_EXCEPTION(HtmlParserException, Exception);

// Draws Text with its top-left corner at X, Y.
void HtmlTextOut(TPlotCanvas* Canvas, Integer X, Integer Y, const std::string& Text);
// Measures Text without drawing: the width and the height of its tallest line.
TSize HtmlTextExtent(TPlotCanvas* Canvas, const std::string& Text);
// Draws Text turned Angle degrees counter-clockwise about X, Y, the corner
// that is its top-left before turning (pictures and rules are not turned).
void HtmlRotatedTextOut(TPlotCanvas* Canvas, Integer X, Integer Y, const std::string& Text, Double Angle);
// Both of the above; Extent receives the size (unturned).
void HtmlRender(TPlotCanvas* Canvas, Integer X, Integer Y, TSize& Extent, bool Draw, const std::string& Text,
                Double Angle = 0);

// Reads the file an IMG tag names into Stream; answers 0 on success. None is
// installed: pictures in texts then show the placeholder box.
using THtmlFileLoader = Integer (*)(const std::string& FileName, TMemoryStream* Stream);
extern THtmlFileLoader HtmlFileLoaderHook;

// Installs the painter as the canvas's HTML text output.
void PlotHtmlStartup();
void PlotHtmlShutdown();
