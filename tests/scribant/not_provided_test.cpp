// The services this environment does not provide yet: each takes its arguments like any other,
// answers 0, writes kNotProvided into its error word, writes nothing else and says so.
#include "fixture.h"
#include "raw_call.h"
#include "scribant/errors.h"

namespace scribant_test {
namespace {

class NotProvided : public EnvironmentTest {};

TEST_F(NotProvided, EachAnswersZeroAndWritesOnlyItsErrorWord) {
  const char* const services[] = {
      "INSPTENABLE",
      "FRMGETFIELDINDEX",
      "FRMGETFIELDPTR",
      "FLDDRAWFIELD",
      "FLDERASEFIELD",
      "FLDGETINTEGERVALUE",
      "FLDGETSTRINGVALUE",
      "FLDSETINTEGERVALUE",
      "FLDSETSTRINGVALUE",
  };
  // Each pointer argument points to 64 bytes of its own, all 0xEE.
  const machine::FarAddr scratch(0x5000, 0);
  for (const char* name : services) {
    SCOPED_TRACE(name);
    const gate::ServiceSignature* s = gate::findService(name);
    ASSERT_NE(s, nullptr);
    auto bytes = m.memory().bytes(scratch.linear(), 64 * 9);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xEE});
    std::vector<std::uint8_t> expected(bytes.begin(), bytes.end());
    std::vector<std::uint32_t> args;
    bool hasError = false;
    for (std::size_t i = 0; i < s->argCount; ++i) {
      args.push_back(s->args[i] == gate::ArgKind::FarPointer
                         ? rawPointer(scratch.byteOffset(static_cast<std::int32_t>(64 * i)))
                         : 0x0101);
      if (s->argName(i) == "error") {
        hasError = true;
        expected[64 * i] = scribant::errors::kNotProvided & 0xFF;
        expected[64 * i + 1] = scribant::errors::kNotProvided >> 8;
      }
    }
    m.regs().ax = m.regs().dx = 0x5555;
    rawCall(m, *env, *s, args);
    EXPECT_EQ(m.regs().ax, 0);
    EXPECT_EQ(m.regs().dx, 0);
    const auto after = m.memory().bytes(scratch.linear(), 64 * 9);
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.end()), expected);
    const scribant::TraceEntry& e = env->trace().entries().back();
    EXPECT_EQ(e.service, name);
    EXPECT_TRUE(e.hasNote("not provided")) << e.line();
    if (hasError) {
      EXPECT_EQ(e.error, scribant::errors::kNotProvided);
    }
  }
}

}  // namespace
}  // namespace scribant_test
