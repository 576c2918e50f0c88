// An object of the compile folder: it defines the procedure that the runtime fixture calls.
int layers_up_call() { return 1; }
