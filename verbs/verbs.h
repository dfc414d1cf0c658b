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
   frmCloseEvent for every popped form that is loaded and enabled, most recent first. */
void ClearStack(FORMID stopFormId);

/* --- Event posting and navigation ---------------------------------------------------------- */

/* Queues an event of eventType with wordCount data words (data1, data2, ... in that order; at
   most 6 are taken, further ones are ignored); every other field is 0. Returns the queue's
   error word: 0 when the event was queued. */
WORD PostEvent(SWORD eventType, WORD wordCount, ...);
/* Leaves the active form for formId: frmCloseEvent for the active form (which is pushed on the
   history), frmInitEvent for formId when it is not loaded, then frmOpenEvent. */
void GotoForm(FORMID formId);
/* As GotoForm, but the active form stays drawn underneath: it is only pushed, and the
   frmOpenEvent carries 1 in data2. */
void PopupForm(FORMID formId);
/* Erases the active form at once and posts frmOpenEvent for the form popped from the history;
   with an empty history the display window becomes the active window. */
void ReturnFromForm(void);
/* Closes the remembered forms (ClearStack down to the active form) and posts appStopEvent. */
void Stop(void);
/* The ID of the form in the active window, 0 when none. */
FORMID GetActiveForm(void);
/* The form an event belongs to: data1 for event types above 20, else the active form. */
FORMID GetEventsObject(FarPtr<EVENTTYPE> event);

/* --- Form lifecycle ------------------------------------------------------------------------ */

/* Loads the form unless it is loaded (clears apiError; a failed load leaves its code). */
void InitForm(FORMID formId);
/* Loads the form if needed, then erases, draws and activates it (clears apiError; a failed load
   leaves its code and nothing is shown). */
void OpenForm(FORMID formId);
/* Erases a loaded, visible form; it stays loaded. */
void CloseForm(FORMID formId);
/* Disposes of a loaded form (clears apiError; a failed dispose leaves its code). */
void FreeForm(FORMID formId);
void DrawForm(FORMID formId);
void EraseForm(FORMID formId);
/* TRUE when the form is loaded and its window's enabled bit (0x0010 of the word at offset 6 of
   the window record) is set. */
BOOLEAN FormEnabled(FORMID formId);
FarPtr<FORMTYPE> GetFormPtr(FORMID formId);
FarPtr<WINDOWTYPE> GetWindowPtr(FORMID formId);
/* The code the last verb that clears apiError left there. */
WORD GetErrorCode(void);

/* --- Controls ------------------------------------------------------------------------------ */

FarPtr<ctlStruct> GetControlPtr(FORMID formId, OBJECTID controlId);
WORD GetControlIndex(FORMID formId, OBJECTID controlId);
OBJECTID GetControlId(FORMID formId, WORD controlIndex);
SWORD GetControlValue(FORMID formId, OBJECTID controlId);
/* Hands the value to the environment for the control; a control that is not on the form is
   passed as index 0, which the environment ignores. */
void SetControlValue(FORMID formId, OBJECTID controlId, SWORD value);
void EnableControl(FORMID formId, OBJECTID controlId, BOOLEAN enable);
/* Draws the control in its own font; the current font is restored afterwards. */
void DrawControl(FORMID formId, OBJECTID controlId);
/* Erases the rectangle that the control's frame occupies. */
void EraseControl(FORMID formId, OBJECTID controlId);
/* The ID of the control chosen in a group of the form, 0 when none. */
OBJECTID GetActiveControl(FORMID formId, WORD group);

#endif
