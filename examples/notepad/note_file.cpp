/* The note's file: C:\NOTES\NOTEn.TXT for note n, through the drive map. It holds the note's
   kind (the text of the list's choice, empty for none), a line end, then the note's text, as
   bytes, with no terminator. */
#include <cerrno>

#include "gate/services.h"
#include "machine/crt.h"
#include "machine/crt_io.h"
#include "notepad.h"
#include "notepad_ids.h"
#include "verbs/verbs.h"

namespace notepad {

const machine::ProgramStatic<BOOLEAN> printNotes(TRUE);

namespace {

const WORD kPathSize = 24;
const WORD kLineSize = 100;
/* The longest kind a file may name: longer than any item of the list. */
const WORD kKindSize = 32;

/* The note's number from its field, or 0 after telling the user why there is none. */
SWORD NoteNumberToUse(ERRORPTR error) {
  SWORD number = GetFieldInteger(Note_FRM, Number_FLD);
  if (GetErrorCode() != 0 || number < kFirstNote || number > kLastNote) {
    ShowMessage(MsgBadNumber, error);
    return 0;
  }
  return number;
}

void NotePath(FarPtr<char> path, SWORD number) {
  crt::snprintf(path, kPathSize, "C:\\NOTES\\NOTE%d.TXT", number);
}

/* One line on the console, when the options say so. */
void PrintLine(const char* verb, SWORD number, WORD bytes, FarPtr<const char> path) {
  if (!printNotes) {
    return;
  }
  machine::LocalArray<char, kLineSize> line;
  crt::snprintf(line.far(), kLineSize, "notepad: %s note %d (%u bytes) as ", verb, number, bytes);
  crt::strcpy(line.far() + crt::strlen(line.far()), path);
  WORD end = crt::strlen(line.far());
  line[end] = '\n';
  line[end + 1] = '\0';
  Print(line.far());
}

BOOLEAN SameText(FarPtr<const char> a, FarPtr<const char> b) {
  for (;; ++a, ++b) {
    if (*a != *b) {
      return FALSE;
    }
    if (*a == '\0') {
      return TRUE;
    }
  }
}

/* The length of the file at path, or -1 (errno says why). */
std::int32_t FileLength(FarPtr<const char> path) {
  int handle = crt::open(path, crt::O_RDONLY | crt::O_BINARY);
  if (handle == -1) {
    return -1;
  }
  std::int32_t length = crt::filelength(handle);
  crt::close(handle);
  return length;
}

}  // namespace

void SaveNote(ERRORPTR error) {
  error.set(0);
  SWORD number = NoteNumberToUse(error);
  if (number == 0) {
    return;
  }
  machine::LocalArray<char, kPathSize> path;
  NotePath(path.far(), number);
  FarPtr<char> kind = GetListChoiceString(Note_FRM, Kind_LST);
  FarPtr<char> text = GetFieldString(Note_FRM, Note_FLD);
  WORD kindLength = kind.isNull() ? 0 : crt::strlen(kind);
  WORD textLength = text.isNull() ? 0 : crt::strlen(text);
  WORD size = static_cast<WORD>(kindLength + 1 + textLength);
  FarPtr<char> contents = crt::malloc(static_cast<WORD>(size + 1)).as<char>();
  if (contents.isNull()) {
    error.set(ENOMEM);
    return;
  }
  for (WORD i = 0; i < kindLength; i++) {
    contents[i] = kind[i];
  }
  contents[kindLength] = '\n';
  for (WORD i = 0; i < textLength; i++) {
    contents[kindLength + 1 + i] = text[i];
  }
  contents[size] = '\0';
  WriteFile(path.far(), contents);
  WORD written = GetErrorCode();
  crt::free(contents);
  if (written != 0) {
    error.set(written);
    return;
  }
  noteChanged = FALSE;
  PrintLine("saved", number, size, path.far());
  ShowMessage(MsgSaved, error);
}

void LoadNote(ERRORPTR error) {
  error.set(0);
  SWORD number = NoteNumberToUse(error);
  if (number == 0) {
    return;
  }
  machine::LocalArray<char, kPathSize> path;
  NotePath(path.far(), number);
  /* The file's length first: the block that ReadFile gives does not say how many bytes it
     holds, and it stays taken (the environment has no service to give it back), so a file
     longer than any note is refused without reading it. */
  std::int32_t length = FileLength(path.far());
  if (length < 0) {
    if (crt::errnoValue() == ENOENT) {
      ShowMessage(MsgNoSuchNote, error);
    } else {
      error.set(static_cast<WORD>(crt::errnoValue()));
    }
    return;
  }
  FarPtr<FIELDTYPE> note = GetFieldPtr(Note_FRM, Note_FLD);
  if (note.isNull() || length > kKindSize + 1 + note->dataMax) {
    ShowMessage(MsgNotANote, error);
    return;
  }
  FarPtr<char> block = ReadFile(path.far()).as<char>();
  if (block.isNull()) {
    error.set(GetErrorCode());
    return;
  }
  WORD size = static_cast<WORD>(length);
  WORD lineEnd = 0;
  while (lineEnd < size && lineEnd <= kKindSize && block[lineEnd] != '\n') {
    lineEnd++;
  }
  BOOLEAN holdsNul = FALSE;
  for (WORD i = 0; i < size; i++) {
    if (block[i] == '\0') {
      holdsNul = TRUE;
    }
  }
  if (lineEnd >= size || lineEnd > kKindSize || holdsNul) {
    ShowMessage(MsgNotANote, error);
    return;
  }
  machine::LocalArray<char, kKindSize + 1> kind;
  for (WORD i = 0; i < lineEnd; i++) {
    kind[i] = block[i];
  }
  kind[lineEnd] = '\0';
  WORD textLength = static_cast<WORD>(size - lineEnd - 1);
  FarPtr<char> text = crt::malloc(static_cast<WORD>(textLength + 1)).as<char>();
  if (text.isNull()) {
    error.set(ENOMEM);
    return;
  }
  for (WORD i = 0; i < textLength; i++) {
    text[i] = block[lineEnd + 1 + i];
  }
  text[textLength] = '\0';

  /* The kind first, by its text: a kind the list does not have leaves the note as it was. */
  WORD oldChoice = GetListChoice(Note_FRM, Kind_LST);
  if (lineEnd == 0) {
    SetListChoice(Note_FRM, Kind_LST, 0);
  } else {
    SetListChoiceString(Note_FRM, Kind_LST, kind.far());
    FarPtr<char> chosen = GetListChoiceString(Note_FRM, Kind_LST);
    if (chosen.isNull() || !SameText(chosen, kind.far())) {
      SetListChoice(Note_FRM, Kind_LST, oldChoice);
      crt::free(text);
      ShowMessage(MsgNotANote, error);
      return;
    }
  }
  SetFieldString(Note_FRM, Note_FLD, text);
  WORD loaded = GetErrorCode();
  crt::free(text);
  if (loaded != 0) {
    SetListChoice(Note_FRM, Kind_LST, oldChoice);
    error.set(loaded);
    return;
  }
  noteChanged = FALSE;
  PrintLine("loaded", number, size, path.far());
}

}  // namespace notepad
