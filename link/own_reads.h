#pragma once
// The link's own reads. Where the editor does not know what the unit holds
// (unit_picture.h: a store the unit reported, whose report carries no MERGE
// data; a job that ended unfinished; a write the unit acted on after it
// loaded another preset; a preset loaded from a slot that is not known), it
// asks the unit, with reads the user never started:
// - the read of the unit's edit buffer (edit_buffer_read.h);
// - the read of one slot (slot_read.h);
// - the read of the capture list (capture_list_read.h).
// Each runs as a chain of the link (transfer_chain.h) that holds the link
// and the busy lock while it runs.
//
// Where they begin: what is unknown wants a read, and the link asks the
// main window (LinkMsgOwnReadWanted) when a read becomes wanted and
// whenever a chain frees the link. The window begins it on its own thread
// (BeginWantedOwnRead), only when it runs no job of the user's and no nested
// loop of one (an export writing its files, a message box, a dialog, a
// chooser) and no chain runs; a window that could not begin it then tries
// again once it is free (its timer). So no read of the link's runs inside a
// user's job, and no chain the user starts there is refused for one. The
// read of the edit buffer an answer in doubt wants waits, besides, for that
// doubt to end or its wire to be quiet (request_answers.h), so that one
// doubt costs one read; the window's timer begins it then. A read the unit
// does not answer leaves every read waiting until anything comes from the
// unit, and is wanted again then; the read of a doubt of which preset the
// unit plays is wanted again besides at a pace while the unit is silent,
// and at once when the window refuses an edit for that doubt
// (unit_picture.h).

// UI thread, where the main window runs no job of the user's and no nested
// loop: begins the next wanted read (the edit buffer first, unless it waits
// for a doubt, then the slots in order, then the capture list) when the
// start-up has ended and no chain runs. Returns whether one began.
bool BeginWantedOwnRead();
