/* The yardstick: the start-up cost of a C program that does nothing. */
int main(void) { return 0; }
