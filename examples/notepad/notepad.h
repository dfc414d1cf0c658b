/*
 * The note pad: a pen application that keeps numbered notes in files.
 *
 * Note_FRM holds the note (a text field edited with the pen and the keys), its kind (a list),
 * its number (a numeric field with - and + buttons) and a Locked check box. Save writes the
 * note to C:\NOTES\NOTEn.TXT through the drive map, Load reads it back, Turn stands the display
 * the other way, Options goes to Options_FRM (the orientation as a push-button group, ruled
 * lines and console printing as check boxes), About pops About_FRM up over the note, and Exit
 * asks before it leaves a note that is not saved. Errors are shown in the "Warning" notice.
 */
#ifndef NOTEPAD_NOTEPAD_H
#define NOTEPAD_NOTEPAD_H

#include "gate/records.h"
#include "machine/program.h"

namespace notepad {

/* The indexes of the texts in the Messages_STR string table. */
enum : WORD {
  MsgSaved = 0,
  MsgNoSuchNote = 1,
  MsgBadNumber = 2,
  MsgNotANote = 3,
  MsgLeave = 4,
  MsgOk = 5,
  MsgLeaveButton = 6,
  MsgStayButton = 7,
  MsgFromNote = 8,
  MsgFromOptions = 9
};

/* The note numbers a file may have. */
inline constexpr SWORD kFirstNote = 1;
inline constexpr SWORD kLastNote = 999;

/* Whether the keyboard user interface was on before start-up turned it off. */
extern const machine::ProgramStatic<BOOLEAN> oldKbnav;
/* How the display stands now (landscapeOrientation or portraitOrientation). */
extern const machine::ProgramStatic<WORD> orientation;
/* Whether the note's text or kind changed since it was last saved or loaded. */
extern const machine::ProgramStatic<BOOLEAN> noteChanged;
/* Whether saving and loading print a line on the console (an option, on at start). */
extern const machine::ProgramStatic<BOOLEAN> printNotes;

/* Start-up, shutdown and entry. */
SWORD main(SWORD argc, FarPtr<FarPtr<char>> argv);
WORD StartApplication(FarPtr<char> exePath, ERRORPTR error);
[[noreturn]] void StopApplication(WORD rscFileId);

/* The event loop and its chain of handlers. */
void EventLoop(void);
BOOLEAN CurrentFormHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN ApplicationHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN CodeStartHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);
OBJECTID GetObjectId(FarPtr<EVENTTYPE> event);

/* Shows a nonzero error code in the "Warning" notice; TRUE means stop. */
BOOLEAN CheckError(WORD error);
/* Shows the message of the index in a notice with one button, OK. */
void ShowMessage(WORD message, ERRORPTR error);

/* The note form. */
BOOLEAN Note_FRMHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);
/* What the note form's records do not keep across a drawing of the form: a locked note's
   editing controls stay hidden. Called whenever the form has been drawn whole. */
void Note_FRMShowLock(void);
BOOLEAN Note_FRMSave_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMLoad_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMTurn_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMOptions_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMAbout_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMExit_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMLock_CHKHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMLess_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMMore_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMClear_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Note_FRMNext_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);

/* The note's file. */
/* Writes the file of the note's number: its kind, a line end, then its text. */
void SaveNote(ERRORPTR error);
/* Reads the file of the note's number back into the note and its kind. */
void LoadNote(ERRORPTR error);

/* The options form. */
BOOLEAN Options_FRMHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Options_FRMDone_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);

/* The About box, popped up over the form it was opened from. */
BOOLEAN About_FRMHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN About_FRMBack_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN About_FRMHome_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);

}  // namespace notepad

#endif
