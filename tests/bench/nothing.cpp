// A C++ program that does nothing: what starting and ending any program costs, to set the
// simulator's start-up against.
int main() {
  return 0;
}
