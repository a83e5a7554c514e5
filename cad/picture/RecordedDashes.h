#pragma once
// Dashes cut where a recording is played. A dashed figure recorded into a
// metafile the Recorded way (PictureFrame.h) is the polyline of its points
// with a comment right before it that holds its pattern, in the recording's
// units, and the parts the pattern starts over on. This program's player
// cuts the dashes at the size it plays the metafile, only on the parts that
// can show there, and draws a pattern that repeats within two pixels as
// the line, as a paint at that size does (a map's background is recorded at
// some 33,000 pixels and shown at a thirtieth of that, or zoomed in).
// Another program's player draws the polyline: the line without dashes.
#include "cad/model/lines/CDLines.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"

#include <vector>

// The tag that opens the comments ("DASH").
inline constexpr Cardinal RecordedDashesTag = 0x48534144;
// The most pattern elements a comment holds; a longer pattern (a damaged
// line type) is cut into pieces when recorded.
inline constexpr Integer MaxRecordedDashElements = 1024;

// The comment's data, tag first: the pattern of Lines with Scale recording
// units to a unit of its elements, and Parts of a polyline of Count points.
std::vector<Byte> RecordedDashesComment(const TcdLines& Lines, Double Scale, const std::vector<TcdDashPart>& Parts,
                                        size_t Count);

// Draws on Dc the polyline of Count Points (logical units) with the dashes
// Data (a comment's data after its tag) gives it, cut at the size Dc's
// transform shows them, on the parts that can show on Dc. False, nothing
// drawn, when the data is not sound (it comes from a file) or the pattern
// repeats within two pixels of Dc: the polyline is drawn as it is then.
bool DrawRecordedDashesLine(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count);

// Has the metafile player draw these comments' lines (DrawRecordedDashesLine).
// Called by every recording that makes them; what once is enough.
void RegisterRecordedDashes();
