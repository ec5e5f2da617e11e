// Returns the constant 2, whatever the program's state.
int engine_stub(){return 2;}
