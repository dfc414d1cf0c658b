// The records exchanged with the Scribant environment, byte for byte: fields follow each other
// with no gaps, integers are little-endian, a far pointer is its offset word and then its
// segment word. The environment owns the form records; the program reads them through far
// pointers and patches a few fields in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/far_ptr.h"

using machine::FarPtr;

typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::int16_t SWORD;
typedef std::uint32_t DWORD;
typedef std::int32_t SDWORD;

// A truth value: 0 false, any other value true; the program writes 1 for true.
typedef std::uint8_t BOOLEAN;
inline constexpr BOOLEAN FALSE = 0;
inline constexpr BOOLEAN TRUE = 1;

// Resource IDs of a form and of an object on a form; 0 means none.
typedef std::uint16_t FORMID;
typedef std::uint16_t OBJECTID;

// The error word of a service: 0 for success. Codes 1 to 37 are the C library's error numbers,
// larger codes the environment's; 9000 means that the environment was not found.
typedef FarPtr<std::uint16_t> ERRORPTR;

// The address of code (a callback in a record).
typedef FarPtr<void> FARPROC;

#pragma pack(push, 1)

// An 8 by 8 monochrome fill pattern, one byte a row, the leftmost pixel in the high bit.
struct PATTERNTYPE {
  BYTE row[8];
};

struct POINTTYPE {
  SWORD x;
  SWORD y;
};

// A top-left corner and an extent: x the width, y the height.
struct RECTANGLETYPE {
  POINTTYPE topLeft;
  POINTTYPE extent;
};

struct EVENTTYPE {
  SWORD eType;
  DWORD timeOfEvent;
  BOOLEAN penDown;
  WORD ch;
  SWORD screenX;
  SWORD screenY;
  SWORD overlayX;
  SWORD overlayY;
  WORD data1;
  WORD data2;
  WORD data3;
  WORD data4;
  WORD data5;
  WORD data6;
};

struct FRMINSPTTYPE {
  BOOLEAN enabled;
  POINTTYPE place;
  SWORD height;
};

struct CELLEXTENTTYPE {
  BYTE x;
  BYTE y;
};

// A display line of a field; the lines form a chain through next.
struct dl {
  FarPtr<dl> next;
  WORD start;
  WORD length;
};

struct FIELDTYPE {
  OBJECTID userID;
  RECTANGLETYPE rect;
  BYTE dataType;
  WORD kind;  // property bits; 0x0080 set while the field is disabled
  WORD dataLen;
  WORD dataMax;
  FarPtr<void> pData;
  BYTE highlight;
  BYTE format;
  double theNumber;
  WORD font;
  FarPtr<char> displayMask;
  dl display;
  CELLEXTENTTYPE charCellExtent;
  WORD selFirstPos;
  WORD selLastPos;
  WORD insPtXPos;
  WORD insPtYPos;
  FarPtr<void> userData;
};

struct FRMFIELDTYPE {
  BYTE required;
  WORD reserved0;
  FARPROC triggerFunction;
  WORD trigger;
  WORD reserved1;
  BYTE reserved2;
  FIELDTYPE theField;
};

struct ctlStruct {
  RECTANGLETYPE rect;
  OBJECTID ctrlId;
  WORD ctrlType;
  WORD frameType;
  WORD frameDiam;
  SWORD minValue;
  SWORD maxValue;
  SWORD value;
  BYTE enabled;
  BYTE visible;
  BYTE textJust;
  FarPtr<char> text;
  WORD textLen;
  FARPROC customFunction;
  DWORD userData;
};

struct FRMCONTROLTYPE {
  WORD textStrIndex;
  WORD group;
  WORD codeResourceId;
  BYTE reserved1;
  WORD reserved2;
  BYTE reserved3;
  ctlStruct theControl;
  WORD font;
};

struct FRMGRAPHICTYPE {
  OBJECTID userID;
  WORD textStrIndex;
  BYTE gfxType;
  BYTE pattern;  // 0 solid, 2 grey, anything else: the current pattern
  BYTE transferMode;
  WORD frameType;
  WORD font;
  RECTANGLETYPE rect;
};

struct TEXTPTRTYPE {
  FarPtr<char> ptr;
  WORD length;
};

struct LISTTYPE {
  OBJECTID listId;
  RECTANGLETYPE rect;
  WORD frameType;
  BYTE visible;
  WORD visibleItems;
  WORD numItems;
  WORD curItem;
  WORD topItem;
  WORD firstItem;
  WORD lastItem;
  WORD font;
  FarPtr<char> title;
  WORD titleLen;
  FarPtr<char> choices;
  WORD choicesLen;
  FarPtr<TEXTPTRTYPE> pTextPtrs;
  FarPtr<void> userData;
};

struct FRMLISTTYPE {
  WORD textStrIndex;
  WORD titleStrIndex;
  LISTTYPE theList;
};

struct RSCCANVASHDR {
  WORD signature;
  WORD offsetToBitImage;
  WORD width;
  WORD height;
  WORD size;
  BYTE orientation;
  BYTE compression;
  BYTE bitPerPixel;
  BYTE unused[3];
  BYTE bitImage[1];  // the image bytes; declared with one
};

struct FRMCANVASTYPE {
  OBJECTID userID;
  RECTANGLETYPE rect;
  WORD canvasRscID;
  FarPtr<RSCCANVASHDR> pCanvas;
};

struct RSCSTRINGTYPE {
  WORD signature;
  WORD numStrings;
  WORD unused[6];
  WORD offsets[1];     // declared with one
  char strEntries[1];  // declared with one
};

struct FORMTYPE {
  RECTANGLETYPE displayRect;
  WORD currentField;
  WORD numFields;
  WORD numControls;
  WORD numGraphics;
  WORD numLists;
  WORD numCanvases;
  FarPtr<FRMFIELDTYPE> field;
  FarPtr<FRMCONTROLTYPE> control;
  FarPtr<FRMGRAPHICTYPE> graphic;
  FarPtr<FRMLISTTYPE> list;
  FarPtr<FRMCANVASTYPE> canvas;
  FarPtr<RSCSTRINGTYPE> staticStrs;
  BYTE highlightOn;
  BYTE highlightCurFld;
  BYTE errorPending;
  BYTE formChanged;
  BYTE formVisible;
  BYTE modalForm;
  BYTE fldChangedPending;
  FRMINSPTTYPE insertPt;
  WORD bitsOfForm;
  WORD frameType;
  WORD staticTextFont;
  WORD fieldFont;
  WORD windowIdOfForm;
  WORD titleStrIndex;
  WORD currentTextField;
  FORMID formRscId;
  WORD reserved1;
  DWORD userData;
};

#pragma pack(pop)

// The environment's record of a window. Its layout is the environment's; the program reads only
// the flag word at byte offset 6, whose bit 0x0010 is set while the form in it is enabled.
struct WINDOWTYPE;
inline constexpr std::uint16_t kWindowFlagsOffset = 6;
inline constexpr WORD kWindowEnabled = 0x0010;

// The bit of a field record's kind word that is set while the field is disabled; the other bits
// are the environment's.
inline constexpr WORD kFieldDisabled = 0x0080;

// Object indexes count from 1; entry i - 1 of an array holds object i.
inline constexpr std::size_t kControlEntrySize = sizeof(FRMCONTROLTYPE);

// Event type codes. The program gives meaning to 4 (the current field), 8 to 15 (data1 is an
// object ID), 9 and the application and form codes above 20 (data1 is a form ID); the other
// codes at or below 20 are the environment's own.
enum : SWORD {
  nilEvent = 0,
  penDownEvent = 1,      // screenX, screenY: where the pen touched
  penUpEvent = 2,        // screenX, screenY: where it left
  penMoveEvent = 3,      // screenX, screenY: where it is now
  keyDownEvent = 4,      // ch: the key; concerns the current field
  winEnterEvent = 5,     // data1: the window entered
  winExitEvent = 6,      // data1: the window left
  appTickEvent = 7,      // the device's clock moved
  ctlEnterEvent = 8,     // data1: the control the pen went down on
  ctlSelectEvent = 9,    // data1: the control selected
  ctlExitEvent = 10,     // data1: the control the pen left without selecting it
  fldEnterEvent = 11,    // data1: the field the pen went down on
  fldChangedEvent = 12,  // data1: the field whose text changed
  lstEnterEvent = 13,    // data1: the list the pen went down on, data2: the item under it
  lstSelectEvent = 14,   // data1: the list, data2: the item selected
  ctlRepeatEvent = 15,   // data1: the control held down
  appStartEvent = 128,
  appStopEvent = 129,
  frmInitEvent = 131,
  frmOpenEvent = 132,
  frmCloseEvent = 134,
};

// Orientation codes of WINSETDISPLAYORIENTATION and OVLSETOVERLAYORIENTATION: how the picture
// is turned on the panel, and how the pen's panel coordinates are turned for the program.
enum : WORD {
  landscapeOrientation = 0,        // the panel as it stands: 640 x 480
  portraitOrientation = 1,         // a quarter turn clockwise: 480 x 640
  landscapeTurnedOrientation = 2,  // landscape turned by 180 degrees
  portraitTurnedOrientation = 3,   // portrait turned by 180 degrees
};

// Key codes in the ch of a keyDownEvent beyond the printable characters.
enum : WORD {
  keyBackspace = 0x08,
  keyTab = 0x09,
  keyEnter = 0x0D,
  keyEscape = 0x1B,
  keyDelete = 0x7F,
  keyLeft = 0x011C,
  keyRight = 0x011D,
  keyUp = 0x011E,
  keyDown = 0x011F,
  keyHome = 0x0120,
  keyEnd = 0x0121,
};
