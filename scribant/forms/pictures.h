// A form's graphics (its static texts) and canvases (its pictures): their records, built when
// the form is loaded, and how the form shows them.
//
// A graphic's entry (FRMGRAPHICTYPE) names its text by its index in the form's static strings;
// the texts of the graphics follow the form's other strings, in form order. A canvas's entry
// (FRMCANVASTYPE) points at a canvas in the environment's memory: an RSCCANVASHDR and then the
// picture's rows, a copy of the form's own for every form that shows it.
#pragma once

#include <string>
#include <vector>

#include "scribant/environment.h"
#include "scribant/rsc/model.h"

namespace scribant {

inline constexpr WORD kCanvasSignature = 0x5643;  // "CV"
inline constexpr BYTE kGraphicText = 0;           // the gfxType of a static text

// Appends the graphics' texts, in form order, to the form's static strings.
void addGraphicTexts(const rsc::Form& source, std::vector<std::string>& strings);

// Builds the record's graphic and canvas arrays (null when there are none) and a canvas for
// each canvas entry, in blocks of the environment's memory that it adds to blocks. firstText
// is the index of the first graphic's text among the static strings. Answers 0, or the error
// code: the memory is full, or no open resource file holds a canvas resource the form shows.
WORD loadPictures(Environment& env, const rsc::Form& source, WORD firstText,
                  FarPtr<FORMTYPE> record, std::vector<machine::FarAddr>& blocks);

// Draws the form's canvases, then its graphics, as its records say now.
void drawPictures(Environment& env, const LoadedForm& form);

// How a graphic's pattern byte draws: 0 solid, 2 grey, any other value the current pattern.
PATTERNTYPE graphicPattern(const Environment& env, BYTE pattern);

}  // namespace scribant
