/*
 * The Verbs library: form-oriented operations for pen applications. An application names its
 * forms and their objects by resource IDs (a form ID and an object ID) and moves between forms
 * by posting events that its own event loop carries out later.
 *
 * Errors are 16-bit codes, never exceptions. The verbs that can fail clear apiError, hand its
 * far address to the environment as the service's error word, and leave the code there for
 * GetErrorCode: read it right after the verb, before calling another verb that clears it.
 * Lookups answer 0, FALSE or a null far pointer for "not found" or "not loaded"; that is never
 * an error. Object indexes count from 1, 0 meaning none.
 *
 * The environment must be initialised (PADINITIALIZE) before any verb is called; a verb called
 * before that, or after PADTERMINATE, ends the program through the gate's not-present path.
 */
#ifndef VERBS_VERBS_H
#define VERBS_VERBS_H

#include "gate/records.h"
#include "machine/program.h"

/* The library's one error slot; 0 means no error. */
extern const machine::ProgramStatic<WORD> apiError;

/* --- Form history stack: the forms the user has left, most recent last --------------------- */

inline constexpr WORD FORMSTACKSIZE = 20;

void InitStack(void);
/* Remembers a form; beyond FORMSTACKSIZE entries the oldest is forgotten without notice. */
void PushForm(FORMID formId);
/* The most recently pushed form not yet popped, or 0 when the stack is empty. */
FORMID PopForm(void);
/* Pops down to and including the most recent entry of stopFormId (or the whole stack), posting
   frmCloseEvent (data1: the form) for every popped form that is loaded and enabled, most recent
   first. The stop entry ends the popping whether or not its form is loaded; a pushed 0 stops
   ClearStack(0). */
void ClearStack(FORMID stopFormId);

/* --- Event posting and navigation ---------------------------------------------------------- */

/* The navigation verbs post their events and do nothing else: the application's event loop
   loads, draws and erases forms when the events come back. They ignore PostEvent's error word,
   so with a full queue their events are lost without notice. */

/* Queues an event of eventType with wordCount data words (data1, data2, ... in that order; at
   most 6 are taken, further ones are ignored); every other field is 0. The words are read as
   int-promoted arguments: pass word-sized values (IDs, 0, 1), never 32-bit values or pointers,
   and at least wordCount of them. Returns the queue's error word: 0 when the event was
   queued. The count is declared unsigned int, the type a word argument is promoted to, so that
   the variable part may start after it (on the 16-bit machine the two are the same word); only
   its low 16 bits count. */
WORD PostEvent(SWORD eventType, unsigned int wordCount, ...);
/* Leaves the active form for formId: frmCloseEvent for the active form (which is pushed on the
   history), frmInitEvent for formId when it is not loaded, then frmOpenEvent. */
void GotoForm(FORMID formId);
/* As GotoForm, but the active form stays drawn underneath: it is only pushed, and the
   frmOpenEvent carries 1 in data2. */
void PopupForm(FORMID formId);
/* Erases the active form at once (it stays loaded) and posts frmOpenEvent, data1 only, for the
   form popped from the history; no frmInitEvent is posted, so the handler of frmOpenEvent must
   load the form if it is not loaded (OpenForm does). With an empty history the display window
   becomes the active window and nothing is posted. */
void ReturnFromForm(void);
/* Closes the remembered forms with ClearStack(GetActiveForm()) (entries older than the active
   form's most recent entry stay) and posts appStopEvent. */
void Stop(void);
/* The ID of the form in the active window, 0 when none. */
FORMID GetActiveForm(void);
/* The form an event belongs to: data1 for event types above 20, else (negative types included)
   the active form. */
FORMID GetEventsObject(FarPtr<EVENTTYPE> event);

/* --- Form lifecycle ------------------------------------------------------------------------ */

/* Loads the form unless it is loaded (clears apiError; a failed load leaves its code). */
void InitForm(FORMID formId);
/* Loads the form if needed, then erases, draws and activates it (clears apiError; a failed load
   leaves its code and nothing is shown). */
void OpenForm(FORMID formId);
/* Erases a loaded form whose record says it is visible; it stays loaded. Leaves apiError. */
void CloseForm(FORMID formId);
/* Disposes of a loaded form (clears apiError; a failed dispose leaves its code). Window handles
   of the form that the caller kept are stale afterwards. */
void FreeForm(FORMID formId);
/* Draw (both draw options TRUE) or erase a loaded form; a form not loaded is ignored. Both leave
   apiError. */
void DrawForm(FORMID formId);
void EraseForm(FORMID formId);
/* TRUE when the form is loaded and its window's enabled bit (0x0010 of the word at offset 6 of
   the window record) is set. */
BOOLEAN FormEnabled(FORMID formId);
FarPtr<FORMTYPE> GetFormPtr(FORMID formId);
FarPtr<WINDOWTYPE> GetWindowPtr(FORMID formId);
/* The code the last verb that clears apiError (InitForm, OpenForm, FreeForm, DisplayNotice, ...)
   left there; reading it leaves it. */
WORD GetErrorCode(void);

/* --- Controls ------------------------------------------------------------------------------ */

/* A form that is not loaded, or a control that is not on it, gives a null pointer or 0, and the
   verbs that act call no service for the control (SetControlValue passes index 0, see there).
   None of them touches apiError. */

FarPtr<ctlStruct> GetControlPtr(FORMID formId, OBJECTID controlId);
WORD GetControlIndex(FORMID formId, OBJECTID controlId);
/* The ctrlId of the control record of the index. */
OBJECTID GetControlId(FORMID formId, WORD controlIndex);
/* The record's value; 0 also when the control is not found. */
SWORD GetControlValue(FORMID formId, OBJECTID controlId);
/* Hands the value to the environment for the control; a control that is not on the form is
   passed as index 0, which the environment ignores. */
void SetControlValue(FORMID formId, OBJECTID controlId, SWORD value);
void EnableControl(FORMID formId, OBJECTID controlId, BOOLEAN enable);
/* Draws the control with the current font set to its own (the font word of its entry, in the
   high word); the current font is restored exactly afterwards. */
void DrawControl(FORMID formId, OBJECTID controlId);
/* Erases the rectangle that the control's frame occupies, with the control's corner diameter
   (the corners of a rounded frame are left). The rectangle is in the drawing window's
   coordinates: the control's form must be the drawing window (OpenForm makes it so). */
void EraseControl(FORMID formId, OBJECTID controlId);
/* The ID of the control chosen in a group of the form, 0 when none. */
OBJECTID GetActiveControl(FORMID formId, WORD group);

/* --- Lists -------------------------------------------------------------------------------- */

/* A list is found through its form's window and its index on the form; a form that is not
   loaded, or a list that is not on it, gives a null pointer, 0 or null, and the verbs that act
   call no list service. The current choice lives in the environment's list record and counts
   from 1, 0 meaning none. None of the list verbs touches apiError. */

FarPtr<LISTTYPE> GetListPtr(FORMID formId, OBJECTID listId);
/* The current choice, 0 when there is none. */
WORD GetListChoice(FORMID formId, OBJECTID listId);
/* Hands the number to the environment as it is, 0 (no choice) included; the environment
   refuses a number past the last item and leaves the choice as it was. */
void SetListChoice(FORMID formId, OBJECTID listId, WORD choice);
/* The text of the current choice as the environment keeps it (NUL-terminated), null when there
   is no choice. The text belongs to the list: do not write it. */
FarPtr<char> GetListChoiceString(FORMID formId, OBJECTID listId);
/* Chooses the first item whose text is exactly the given one (the case counts; an empty text
   finds an empty item); a text that no item has leaves the current choice as it was. */
void SetListChoiceString(FORMID formId, OBJECTID listId, FarPtr<const char> text);
/* Shows the list (it is drawn now if its form is drawn, else with its form) or hides it. */
void DrawList(FORMID formId, OBJECTID listId);
void EraseList(FORMID formId, OBJECTID listId);

/* --- Graphics ------------------------------------------------------------------------------ */

/* A graphic is a static text of a form, drawn in its own font: solid when its entry's pattern is
   0 (enabled), grey when it is 2 (disabled), through the current pattern for any other value. A
   form that is not loaded, or a graphic that is not on it, gives a null pointer, and the other
   verbs then do nothing. None of them touches apiError. */

/* The form's graphic entry of the ID; of two entries with one ID, the earlier. */
FarPtr<FRMGRAPHICTYPE> GetGraphicPtr(FORMID formId, OBJECTID graphicId);
/* Draws the graphic's text at the top-left corner of its rectangle, in the drawing window's
   coordinates: the graphic's form must be the drawing window (OpenForm makes it so). The text
   only adds ink; erase first to draw it afresh. The current pattern and font are restored
   exactly afterwards. */
void DrawGraphic(FORMID formId, OBJECTID graphicId);
/* Makes the graphic's entry say solid (TRUE) or grey (FALSE), whatever it said before. Nothing
   is redrawn: the change shows at the next DrawGraphic or drawing of the form. */
void EnableGraphic(FORMID formId, OBJECTID graphicId, BOOLEAN enable);

/* --- The display and notices --------------------------------------------------------------- */

/* Erases the whole display, whatever the drawing window; the drawing window stays as it was.
   Forms stay loaded and keep their flags: draw again what should be seen. */
void EraseDisplay(void);
/* Turns the display, then the overlay, to the same orientation (landscapeOrientation,
   portraitOrientation, ... of gate/records.h), so that the pen stays on what it touches.
   Turning the display erases it: the application draws its forms again. A code the
   environment does not know changes nothing. */
void SetDisplayOrientation(WORD orientation);
/* Shows a notice with the message and one or two buttons, and waits for the user: TRUE when the
   first button was chosen, FALSE otherwise. message and button1 must not be null; a null
   button2 gives a notice with one button. Clears apiError and leaves the notice's error word
   there: after FALSE, GetErrorCode tells a notice that could not be shown (or that input ended
   first) from the second button. */
BOOLEAN DisplayNotice(FarPtr<const char> message, FarPtr<const char> button1,
                      FarPtr<const char> button2);

/* --- Fields -------------------------------------------------------------------------------- */

/* A form that is not loaded, or a field that is not on it, gives a null pointer, 0 or FALSE,
   and the verbs that act call no field service. The four value verbs (GetFieldInteger,
   SetFieldInteger, GetFieldString, SetFieldString) clear apiError and hand it to the
   environment, which leaves its code there (a field not found leaves it 0); the other field
   verbs neither clear nor pass it.

   Only DrawField and EraseField ask for drawing; what the other verbs hand to the environment
   is drawn by the environment itself. A value that SetFieldInteger or SetFieldString gives a
   field shows at once while the field's form is shown, with no DrawField after it (a form not
   shown shows it when it is drawn). SetFieldProperty and EnableField change the record only:
   the field looks as before until it or its form is drawn again. EnableInsPt shows or hides the
   insertion point at once when the form is the drawing window. */

FarPtr<FIELDTYPE> GetFieldPtr(FORMID formId, OBJECTID fieldId);
/* The field's text as a number (the low 16 bits of what the environment answers); 0 also when
   the field is not found or its text is no number (apiError says which). */
SWORD GetFieldInteger(FORMID formId, OBJECTID fieldId);
/* Hands the value, sign-extended to 32 bits, to the environment, which writes it into the field
   as decimal text (drawn at once while the form is shown). */
void SetFieldInteger(FORMID formId, OBJECTID fieldId, SWORD value);
/* The environment's pointer to the field's text (NUL-terminated); null when not found. */
FarPtr<char> GetFieldString(FORMID formId, OBJECTID fieldId);
/* Hands the NUL-terminated text and its length without the NUL to the environment, which
   copies it into the field (drawn at once while the form is shown). */
void SetFieldString(FORMID formId, OBJECTID fieldId, FarPtr<const char> text);
/* Clears the mask's bits of the field record's kind word and, when on is nonzero, sets them;
   the other bits stay. The record changes in place; nothing is redrawn. */
void SetFieldProperty(FORMID formId, OBJECTID fieldId, WORD mask, WORD on);
/* First, if the field is the form's current field, EnableInsPt(formId, enable); then the
   disabled bit (kFieldDisabled) of kind is cleared to enable or set to disable. */
void EnableField(FORMID formId, OBJECTID fieldId, BOOLEAN enable);
/* TRUE when the field is on the loaded form and is its current field; FALSE when the form is
   not loaded or the field is not on it. */
BOOLEAN InsPtInField(FORMID formId, OBJECTID fieldId);
/* Writes enable into the enabled byte of the form record's insertPt and, when the form's window
   is the drawing window, calls INSPTENABLE(enable). A form not loaded is ignored. */
void EnableInsPt(FORMID formId, BOOLEAN enable);
/* The ID of the form's current field, 0 when none. */
OBJECTID GetCurrentFieldId(FORMID formId);
void DrawField(FORMID formId, OBJECTID fieldId);
void EraseField(FORMID formId, OBJECTID fieldId);

/* --- Resource strings, files and the console ------------------------------------------------ */

/* String stringIndex (from 0) of the string-table resource rscId, NUL-terminated, as the
   environment keeps it (valid while the resource file that holds it is open); null when there
   is no such resource (apiError then holds the environment's code, which this verb does not
   clear first) or no such string (apiError 0). */
FarPtr<char> GetRscString(WORD rscId, WORD stringIndex);
/* The whole file at path (a DOS path: with a drive letter through the drive map) in a block
   that MSALLOCATE gives and the caller keeps; exactly the file's bytes, no terminator added.
   apiError 0 on success. On failure null and apiError the reason: the open's error number
   (2 no such file, 13 permission denied: a directory or a FIFO too), the environment's code when
   there is no memory, 27 (file too large) for a file of 65,536 bytes or more (nothing is
   allocated), or the read's error number, 5 (input/output error) when it came back short. */
FarPtr<void> ReadFile(FarPtr<const char> path);
/* Replaces the file at path with the text's bytes (no NUL, no newline added), creating it with
   ordinary, writable attributes when it does not exist. apiError 0 on success; otherwise the
   error number of the open, of the write (5 when it wrote less), or of the close. */
void WriteFile(FarPtr<const char> path, FarPtr<const char> text);
/* Writes the text straight to the DOS console, past the C library's buffered output, up to its
   first "$" (DOS function 09h); no newline is added. The text must be in writable memory: its NUL
   is replaced by "$" for the call and put back after it. Leaves apiError. */
void Print(FarPtr<char> text);

#endif
