// What the window gives back to the system once a window of its own has gone (the splash, a tool's
// window): the heap that its widgets freed, and the pages of the font files mapped for its texts.
#pragma once

// Returns the heap's free pages to the system (glibc keeps them otherwise); does nothing elsewhere.
void ReturnFreedHeap();

// Unmaps the resident pages of the font files that FreeType maps read-only; a glyph not yet cached maps
// its page again. Linux maps up to 64 KiB of a cached file around each page read (fault-around), so the
// few glyphs of the window's texts keep most of a large CJK face resident. Does nothing elsewhere.
void ReleaseFontPages();
