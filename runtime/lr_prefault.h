// The helper thread of the parse that makes the pages of the next node block present while
// the parse fills the current one (note [prefault]). Internal to the parse engine.
//
// note [prefault]: on a large text the nodes take most of the memory of a parse, and the
// kernel's work of handing out their pages (a fault per page, zeroing) costs about as much as
// the parse itself. A helper thread asks for the pages of the next node block while the parse
// fills the current one (m_make_present: the pages are made present, their zero content
// is left as it is), so that work runs beside the parse instead of inside it. Where the
// kernel lacks that call the parse simply takes the faults itself.
#pragma once

namespace tavo {

// Starts a helper thread; null when no thread can be had (the parse then takes its page faults
// itself).
void* lr_prefault_start();

// Asks the helper `h` to make the pages from `from` to `to` present; the requests are served
// in order.
void lr_prefault_post(void* h, const void* from, const void* to);

// Ends the helper `h` (waiting for the request it serves, dropping those not begun); null is
// ignored.
void lr_prefault_end(void* h);

}  // namespace tavo
