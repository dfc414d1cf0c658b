# What Asyncify instruments in the web build, for the waits for input of the page (the bridge's
# latchet_page_wait and latchet_page_yield): the functions that may be on the stack when the page
# waits, whose locals and place are saved while the browser runs and given back after.
#
# Left to itself, Asyncify instruments every function that makes a call it cannot follow: through
# a pointer or a virtual function, or any call that may throw, which goes out to JavaScript and
# back (the exceptions of this build are JavaScript's). That is nearly every function, and the
# page half as big again (docs/web.md). So two lists, written to the build directory for the
# link:
#
# - _web_never_waits: code that never waits, whatever it calls, left as it is. Each name (or
#   pattern, with *) is of code that reaches no device: the runtimes' strings, containers,
#   streams, locales, formatting and errors, the pictures, the resource and script readers and
#   the script player (which plays a step without waiting; the web device lets the browser run
#   before it asks for the step), the files, the simulated memory, the trace, the misuse checks,
#   the options and the making of the devices. A function that may wait must not be here: the
#   page would go on with a half-saved stack.
# - the environment never waits but where _web_waits says: the program's calls come in through
#   the Environment (its handler, its dispatch to the service), and only Environment::nextInput
#   waits for input, called by the event queue's EVTGETEVENT and the notice's WINDISPLAYNOTICE.
#   Every member of the Environment and every helper of the services is kept instrumented,
#   whatever it does, so that none is lost where the compiler did not inline it. Whatever comes
#   to call nextInput is named there (environment.h says so).
#
# tests/web plays every kind of wait in the page: the event loop, a notice, the pen tracked in a
# control, a script, a restart.
set(_web_never_waits
  # The C and C++ runtimes.
  "std::__2::basic_string*" "std::__2::vector*" "void std::__2::vector*" "std::__2::__vector_base*"
  "std::__2::__tree*" "std::__2::deque*" "std::__2::__split_buffer*" "std::__2::to_string*"
  "std::__2::__fs::*" "std::__2::basic_ostream*" "std::__2::basic_istream*" "std::__2::basic_ios*"
  "std::__2::ios_base*" "std::__2::basic_streambuf*" "std::__2::basic_filebuf*"
  "std::__2::basic_ofstream*" "std::__2::__stdoutbuf*"
  "std::__2::__stdinbuf*" "std::__2::locale*" "std::__2::ctype*" "std::__2::codecvt*"
  "std::__2::num_get*" "std::__2::num_put*" "std::__2::__num_*" "std::__2::time_get*"
  "std::__2::time_put*" "std::__2::__time_*" "std::__2::money_get*" "std::__2::money_put*"
  "std::__2::__money_*" "std::__2::moneypunct*" "std::__2::numpunct*" "std::__2::messages*"
  "std::__2::collate*" "std::__2::system_error*" "std::__2::error_code*"
  "std::__2::error_category*" "std::__2::__generic_error_category*"
  "std::__2::__system_error_category*" "std::__2::__throw_*" "std::__2::chrono::*"
  "std::__2::__thread*" "std::logic_error*" "std::runtime_error*" "std::invalid_argument*"
  "std::out_of_range*" "__cxa_*" "__cxxabiv1::*" "dlmalloc" "dlfree" "dlrealloc" "memset" "memmove"
  "strlen" "vsscanf" "__floatscan" "printf_core" "fmt_fp" "vsnprintf" "strto*"
  # The environment, but what _web_waits names; the machine and the device.
  "scribant::*" "std::__2::__function::__func<scribant::symbolLocator*>*" "machine::Memory::*"
  "machine::ZeroedPages*" "machine::ProgramImage*" "machine::MisuseWatch::*"
  "machine::walkBeneath*" "machine::detail::*" "device::script::*" "device::ScriptFile*"
  "device::ScriptPlayer::*" "device::ScriptError*" "device::SnapshotError*" "device::SymbolError*"
  "device::encodePng*" "device::writePng*" "device::updateGolden*" "device::ReplacingFile*"
  "device::replaceFile*" "device::DisplayImage*" "device::PngError*" "device::FileError*"
  "device::(anonymous namespace)::checkImage*" "device::encodePixels*" "device::compare*"
  "device::writeDiffPng*" "device::placeName*" "machine::DriveMap::*" "machine::TrapTable::*"
  "machine::Machine::~Machine*" "machine::Machine::FarCall::wrongReturn*"
  # The simulator's command line and what it writes; the making of the devices (which waits for
  # nothing: the device chain waits when it is asked for input, not when it is made).
  "simulator::prepare*" "simulator::placeProgram*" "simulator::replayArguments*"
  "simulator::Options::*" "simulator::ProfileOutput::*" "simulator::TraceFile::*"
  "simulator::parseHordePlan*" "simulator::(anonymous namespace)::describe*" "simulator::stopOf*"
  "simulator::RunSetup::*" "simulator::openDevices*"
  "std::__2::__function::__func<simulator::(anonymous namespace)::openChain*>*"
  "device::(anonymous namespace)::makeRecorder*" "device::(anonymous namespace)::makeWeb*")
set(_web_waits
  "scribant::Environment::*" "scribant::services::EVTGETEVENT*"
  "scribant::services::WINDISPLAYNOTICE*" "scribant::services::(anonymous namespace)::*")

function(_web_asyncify_list variable file)
  string(REPLACE ";" "\n" lines "${${variable}}")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${lines}\n" @ONLY)
endfunction()
set(_web_never_waits_file "${CMAKE_CURRENT_BINARY_DIR}/asyncify_never_waits.txt")
set(_web_waits_file "${CMAKE_CURRENT_BINARY_DIR}/asyncify_waits.txt")
_web_asyncify_list(_web_never_waits "${_web_never_waits_file}")
_web_asyncify_list(_web_waits "${_web_waits_file}")
