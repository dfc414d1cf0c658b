/* Graphics, the static texts of a form, by form ID and graphic ID. The environment has no index
   service for them: the verbs search the form's own array of graphic entries. */
#include "gate/services.h"
#include "verbs/verbs.h"

/* The two patterns a graphic's entry can ask for: 0 solid, 2 grey. Constant data of the
   library, never written. */
static const machine::ProgramStatic<PATTERNTYPE> solidPattern(PATTERNTYPE{
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}});
static const machine::ProgramStatic<PATTERNTYPE> greyPattern(PATTERNTYPE{
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}});

FarPtr<FRMGRAPHICTYPE> GetGraphicPtr(FORMID formId, OBJECTID graphicId) {
  FarPtr<FORMTYPE> form = FRMGETFORMPTR(FRMGETWINDOWHANDLE(formId));
  if (form.isNull()) {
    return nullptr;
  }
  WORD numGraphics = form->numGraphics;
  FarPtr<FRMGRAPHICTYPE> graphics = form->graphic;
  for (WORD i = 0; i < numGraphics; i++) {
    FarPtr<FRMGRAPHICTYPE> entry = graphics + i;
    if (entry->userID == graphicId) {
      return entry;
    }
  }
  return nullptr;
}

void DrawGraphic(FORMID formId, OBJECTID graphicId) {
  FarPtr<FRMGRAPHICTYPE> graphic = GetGraphicPtr(formId, graphicId);
  if (graphic.isNull()) {
    return;
  }
  FarPtr<FORMTYPE> form = FRMGETFORMPTR(FRMGETWINDOWHANDLE(formId));
  machine::Local<PATTERNTYPE> savedPattern;
  WINGETPATTERN(savedPattern.far());
  BYTE pattern = graphic->pattern;
  if (pattern == 0) {
    WINSETPATTERN(solidPattern.far());
  } else if (pattern == 2) {
    WINSETPATTERN(greyPattern.far());
  }
  DWORD previousFont = FNTSETFONT(static_cast<DWORD>(graphic->font) << 16);
  machine::Local<WORD> textLen;
  FarPtr<char> text = RSCGETRESOURCESTRING(form->staticStrs, graphic->textStrIndex, textLen.far());
  WINPATTERNCHARS(text, textLen, graphic->rect.topLeft.x, graphic->rect.topLeft.y);
  FNTSETFONT(previousFont);
  WINSETPATTERN(savedPattern.far());
}

void EnableGraphic(FORMID formId, OBJECTID graphicId, BOOLEAN enable) {
  FarPtr<FRMGRAPHICTYPE> graphic = GetGraphicPtr(formId, graphicId);
  if (graphic.isNull()) {
    return;
  }
  graphic->pattern = enable ? 0 : 2;
}
