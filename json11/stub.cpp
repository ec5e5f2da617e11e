// Returns the constant 1 and touches no state at all.
int json11_stub(){return 1;}
