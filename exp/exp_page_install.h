#pragma once
// Start-up of the EXP page: the page painter into the frame composition's
// hooks and the state of the MERGE sub-page to its start. Called once by the
// editor before the main window is shown.
void InstallExpPage();
