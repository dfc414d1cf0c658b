// The bounds of the active form's objects, read from the records as the devices draw them: the
// lock form's buttons and canvas where the form has them, turned with the display, the focus and
// the current field marked, symbols from the resource file; nothing while a notice waits or no
// form is shown; the display memory left as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "gate/services.h"
#include "machine/machine.h"
#include "machine/program.h"
#include "scribant/environment.h"
#include "simulator/bounds_view.h"
#include "tests/support/temp_dir.h"
#include "verbs/verbs.h"

namespace {

using device::Bounds;
using device::BoundsObject;
using Kind = BoundsObject::Kind;

// A machine with the environment resident and a form of a resource file opened, as the program
// opens it.
class Opened {
 public:
  Opened(const char* resources, FORMID form) {
    std::filesystem::copy_file(resources, dir_ / "FORMS.EXE");
    m_.boot();
    m_.dos().drives().map('C', dir_.path().string());
    env_ = std::make_unique<scribant::Environment>(m_);
    m_.loadProgram({"C:\\FORMS.EXE"});
    const machine::RunResult r = m_.runAsProgram([this, form] {
      ASSERT_EQ(PADINITIALIZE(), 0);
      const std::string name = "C:\\FORMS.EXE";
      machine::LocalArray<char, 16> path;
      machine::Machine::current().memory().writeText(path.far(), name);
      path[name.size()] = '\0';
      machine::Local<WORD> error(0xFFFF);
      RSCOPENRESOURCEFILE(path.far(), error.far());
      ASSERT_EQ(error, 0);
      EXPECT_TRUE(simulator::boundsView(*env_).objects.empty());  // no form yet
      OpenForm(form);
      ASSERT_EQ(GetErrorCode(), 0);
    });
    EXPECT_FALSE(r.exited);
  }
  scribant::Environment& env() { return *env_; }

 private:
  test_support::TempDir dir_;
  machine::Machine m_;
  std::unique_ptr<scribant::Environment> env_;
};

TEST(BoundsView, ListsTheLockFormsObjectsWhereTheFormHasThem) {
  Opened lock(LATCHET_RSC, 0x8002);
  scribant::Environment& env = lock.env();
  const device::DisplayImage before = env.displayImage();
  const Bounds bounds = simulator::boundsView(env);
  EXPECT_EQ(bounds.form, "Latchet_FRM");
  const std::vector<BoundsObject> want = {
      {Kind::Control, 220, 160, 200, 80, "Latchet_BTN"},
      {Kind::Control, 260, 320, 120, 40, "Exit_BTN"},
      {Kind::Canvas, 296, 92, 48, 48, "Padlock_CNV"},
  };
  EXPECT_EQ(bounds.objects, want);
  EXPECT_EQ(env.displayImage().bits, before.bits);  // read, never drawn

  // The keyboard focus on the second control.
  env.form(0x8002)->focus = 2;
  EXPECT_TRUE(simulator::boundsView(env).objects[1].focus);
  EXPECT_FALSE(simulator::boundsView(env).objects[0].focus);

  // A control the program hid is not drawn; one it moved is drawn where it went.
  FarPtr<FORMTYPE> form = env.form(0x8002)->record;
  ctlStruct& exit = (form->control + 1)->theControl;
  exit.rect.topLeft.x = 10;
  EXPECT_EQ(simulator::boundsView(env).objects[1].x, 10);
  exit.visible = 0;
  EXPECT_EQ(simulator::boundsView(env).objects.size(), 2U);

  // Turned to portrait, the lock button's box is turned with the picture.
  env.setDisplayOrientation(scribant::Orientation::Portrait);
  const BoundsObject turned = simulator::boundsView(env).objects[0];
  EXPECT_EQ(turned.width, 80);
  EXPECT_EQ(turned.height, 200);

  // A notice waiting for an answer covers the form: nothing is drawn.
  env.setNotice(scribant::ShownNotice{"Warning", "", {}});
  EXPECT_TRUE(simulator::boundsView(env).objects.empty());
}

TEST(BoundsView, MarksTheCurrentFieldAndPlacesObjectsInTheirWindow) {
  Opened entry(FIELDS_RSC, 0x7000);
  scribant::Environment& env = entry.env();
  FarPtr<FORMTYPE> form = env.form(0x7000)->record;
  form->currentField = 2;
  const Bounds bounds = simulator::boundsView(env);
  EXPECT_EQ(bounds.form, "Entry_FRM");
  ASSERT_EQ(bounds.objects.size(), 8U);  // the button, then the seven fields
  EXPECT_EQ(bounds.objects[0], (BoundsObject{Kind::Control, 480, 390, 90, 30, "Done_BTN"}));
  // The form's window is at 40,30: the fields' rects are relative to it.
  EXPECT_EQ(bounds.objects[1], (BoundsObject{Kind::Field, 60, 70, 240, 22, "Name_FLD"}));
  EXPECT_EQ(bounds.objects[2], (BoundsObject{Kind::Field, 340, 70, 80, 22, "Age_FLD", true}));
  for (std::size_t i = 3; i < bounds.objects.size(); ++i) {
    EXPECT_FALSE(bounds.objects[i].currentField) << bounds.objects[i].symbol;
  }
}

}  // namespace
