// Filled in by the controls of the secondary windows.
