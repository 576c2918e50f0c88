// An object of the runtime folder that calls a procedure of the compile folder:
// scripts/layers.sh --objects must name it.
int layers_up_call();
int layers_down_call() { return layers_up_call() + 1; }
