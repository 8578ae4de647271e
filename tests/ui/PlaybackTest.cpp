// Realtime playback in the document window, on the capture device: the
// space bar and Ctrl+Space, the wiper and its scrolling, the end of a play
// reaching the window, the transport window's sliders, the speed menu and
// its dialog, and the command states while a document plays.

#include "GuiTestSupport.h"

#include "app/ZTApp.h"
#include "audio/AudioOutput.h"
#include "editing/UndoManager.h"
#include "support/AudioCapture.h"
#include "synthesis/SynthModel.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/ModalDialog.h"
#include "ui/Scroller.h"
#include "ui/ToolModel.h"
#include "ui/TransportWindow.h"
#include "ui/View.h"
#include "ui/WindowState.h"

#include "SynthTestSets.h"

#include <boost/scoped_ptr.hpp>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cmath>

namespace {

// Fixture for the realtime playback tests. It shares the one SynthModel with every test, so each
// test starts and ends with the four transport controls at their neutral values.
class PlaybackTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The model is fetched again for each test, and the controls are then reset through it.
    model_ = SynthModel::SetupSynthModel();
    ResetControls();
  }
  void TearDown() override {
    CloseAllDocuments();
    // Closing every document must also end any play still running, so a busy synth here would leak
    // sound into the next test.
    EXPECT_FALSE(SynthBusy()) << "closing the window stopped its playback";
    ResetControls();
  }
  void ResetControls() {
    model_->timeScale = 1.0f;
    model_->pitchRatio = 1.0f;
    model_->ampGain = 1.0f;
    model_->noiseGain = 1.0f;
    // The speed slider is reset too, because a slider left off its middle would show a speed the
    // model no longer has. The check is needed because the transport window may have been closed
    // by an earlier test.
    if (ZTWindowState::TransportWindow()) ZTWindowState::TransportWindow()->SpeedSet(1.0f);
  }

  // A shown document holding partials, with the keyboard focus in its view.
  ZTDocument* DocumentWith(std::vector<ZT_Par*> partials) {
    ZTDocument* doc = FreshDocument();
    if (!doc) return nullptr;
    // SetPartials is handed a boost::scoped_ptr, so the set made by MakeSet is released into one.
    boost::scoped_ptr<ZT_ParSet> set(MakeSet(partials).release());
    doc->SetPartials(set, true);
    EXPECT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
    ZTView* view = doc->View();
    wxUIActionSimulator sim;
    // A real click in the view, 20 pixels below its top, is what gives it keyboard focus. Without
    // focus, the simulated space bar would go to another window.
    sim.MouseMove(view->ClientToScreen(wxPoint(view->GetClientSize().x / 2, 20)));
    sim.MouseClick();
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == view; }));
    // The click may have moved the marker.
    view->SetMarkerTime(0.0f);
    return doc;
  }

  // Runs action (which starts a play) and returns what the device played
  // once the window has learnt that the play ended.
  Capture PlayThrough(const std::function<void()>& action) {
    // Only the capture device is set up, so the samples that are played land in the capture file.
    EXPECT_TRUE(SetupPortAudio(false));
    // The capture file keeps growing across tests. Reading from its size before the play returns
    // just this play's samples.
    const long offset = CaptureSize(PlaybackCapturePath());
    // The wake-up count is taken before the play. Waiting until it rises proves the end of the
    // play reached the event loop, not just that the synth went idle.
    const int wakes = ZTApp::sPlaybackEndWakeups;
    action();
    EXPECT_TRUE(WaitFor([&] { return ZTApp::sPlaybackEndWakeups > wakes; }))
        << "the end of the play woke the event loop";
    EXPECT_FALSE(SynthBusy());
    // The synth is stopped anyway, so the next play starts without any leftover state.
    SynthModel::SynthStop(nullptr, false);
    return ReadCapture(PlaybackCapturePath(), offset);
  }

  // A control counts as enabled when no handler set its state or a handler enabled it. The checked
  // state is true only when a handler both set the check and checked it.
  static bool Enabled(ZTDocument* doc, int id, bool* checked = nullptr) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(doc);
    doc->ProcessWindowEvent(event);
    if (checked) *checked = event.GetSetChecked() && event.GetChecked();
    return !event.GetSetEnabled() || event.GetEnabled();
  }

  // The command goes through the document window's own event handling, as a menu choice would,
  // rather than being sent to the app.
  static void Command(ZTDocument* doc, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(doc);
    doc->ProcessWindowEvent(event);
  }

  static void Scroll(ZTTransportWindow::Group group, int position) {
    wxSlider* slider = ZTWindowState::TransportWindow()->Slider(group);
    // Setting the value alone does not run the window's handler. A thumb-track event is therefore
    // built and handled, so the label and the model update as if the thumb were dragged.
    slider->SetValue(position);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->HandleWindowEvent(event);
  }

  SynthModel* model_ = nullptr;
};

TEST_F(PlaybackTest, TheSpaceBarPlaysTheDocumentAndTheWindowLearnsWhenItEnds) {
  ZTDocument* doc = DocumentWith({SteadyPartial(440.0f, 0.5f, 0.0f, 0.5f, 0.01f)});
  ASSERT_NE(doc, nullptr);
  wxUIActionSimulator sim;
  const Capture played = PlayThrough([&] { sim.Char(WXK_SPACE); });
  size_t first = 0, last = 0;
  // The extent is the first and last sample louder than 1e-3, which trims the silence the device
  // adds before and after.
  played.Extent(1e-3f, &first, &last);
  ASSERT_GT(last, first + 4410) << "the space bar played the document";
  // The played length must be within 2*192/44100 seconds (about 8.7 ms) of the document's 0.5
  // seconds.
  EXPECT_NEAR(played.Seconds(), 0.5, 2 * 192 / 44100.0);
  // Measuring 2000 samples inside each end keeps the fade-in and fade-out out of the amplitude.
  EXPECT_NEAR(AmplitudeAt(played.left, first + 2000, last - 2000, 440.0), 0.5, 0.005);
  EXPECT_NEAR(AmplitudeAt(played.right, first + 2000, last - 2000, 440.0), 0.5, 0.005);

  doc->UpdateWindowUI(wxUPDATE_UI_NONE);
  // UpdateWindowUI runs the update handlers now, so the toolbar shows the idle state without
  // waiting for idle time.
  EXPECT_TRUE(doc->GetToolBar()->GetToolEnabled(kCmdSynthPlay)) << "Play Sound is back";
  EXPECT_FALSE(doc->GetToolBar()->GetToolEnabled(kCmdSynthStop));
}

TEST_F(PlaybackTest, KeysChooseWhereAndWhatToPlay) {
  ZTDocument* doc = DocumentWith({SteadyPartial(440.0f, 0.5f, 0.0f, 0.5f, 0.01f)});
  ASSERT_NE(doc, nullptr);
  doc->View()->SetMarkerTime(0.3f);
  struct Case {
    const char* what;
    int modifiers;
    float startTime;
    bool selectionOnly;
  };
  const Case cases[] = {
      {"space plays from the marker", wxMOD_NONE, 0.3f, false},
      {"Shift+Space plays the selection", wxMOD_SHIFT, 0.3f, true},
      {"Ctrl+Space plays everything from the start", wxMOD_CONTROL, -1.0f, false},
  };
  wxUIActionSimulator sim;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The model is given the wrong values first: a startTime of 99 and the opposite selection
    // flag. Matching values afterwards then prove that this key press wrote both.
    model_->startTime = 99.0f;
    model_->selectionOnly = !c.selectionOnly;
    PlayThrough([&] { sim.Char(WXK_SPACE, c.modifiers); });
    // The marker was moved to 0.3, so a plain or Shift press starts there. Ctrl+Space writes -1,
    // which is what the cases expect for playing from the start.
    EXPECT_EQ(model_->startTime, c.startTime);
    EXPECT_EQ(model_->selectionOnly, c.selectionOnly);
  }
}

TEST_F(PlaybackTest, WithoutADeviceTheStatusBarSaysSoAndAnEmptyDocumentIgnoresSpace) {
  // An empty document has nothing to play. Space must start nothing: no wake-up and no growth of
  // the capture file.
  ZTDocument* empty = FreshDocument();
  ASSERT_NE(empty, nullptr);
  ASSERT_TRUE(WaitFor([&] { return empty->IsShownOnScreen(); }));
  empty->View()->SetFocus();
  const int wakes = ZTApp::sPlaybackEndWakeups;
  const long captured = CaptureSize(PlaybackCapturePath());
  wxUIActionSimulator sim;
  sim.Char(WXK_SPACE);
  PumpEvents();
  EXPECT_FALSE(SynthBusy());
  EXPECT_EQ(ZTApp::sPlaybackEndWakeups, wakes) << "nothing was started";
  EXPECT_EQ(CaptureSize(PlaybackCapturePath()), captured);

  ZTDocument* doc = DocumentWith({SteadyPartial(440.0f, 0.5f, 0.0f, 0.5f, 0.01f)});
  ASSERT_NE(doc, nullptr);
  // The sound system restarts and finds no usable device.
  const char* config = std::getenv("ALSA_CONFIG_PATH");
  const std::string saved = config ? config : "";
  // The audio system is ended before ALSA_CONFIG_PATH is changed, so that the next start reads the
  // configuration that has no device.
  EndPortAudio();
  setenv("ALSA_CONFIG_PATH", NoDeviceAlsaConfig(MakeTestDir("nodevice")).c_str(), 1);
  // Dialogs are suppressed here because a missing device must be reported in the status bar, not
  // in a message box.
  WithoutDialogs([&] { sim.Char(WXK_SPACE); });
  EXPECT_TRUE(WaitFor([&] { return doc->GetStatusBar()->GetStatusText(0) == "No audio output device"; }));
  EXPECT_FALSE(SynthBusy());
  EndPortAudio();
  setenv("ALSA_CONFIG_PATH", saved.c_str(), 1);
  // The saved configuration is restored and audio is restarted. The capture device must be usable
  // again for the tests that follow.
  EXPECT_TRUE(StartPortAudio());
  EXPECT_TRUE(SetupPortAudio(false)) << "the capture device is back";
}

TEST_F(PlaybackTest, TheWiperFollowsThePlayAndTheViewScrollsWithIt) {
  // Long enough to be still playing while the view follows it.
  ZTDocument* doc = DocumentWith({SteadyPartial(440.0f, 0.01f, 0.0f, 20000.0f, 1.0f)});
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  Command(doc, kCmdSynthPlay);
  ASSERT_TRUE(SynthBusy());
  // A negative wiper position means no wiper. Waiting for a position of zero or more shows that
  // the play reached the view.
  EXPECT_TRUE(WaitFor([&] { return view->WiperPosition() >= 0; })) << "the wiper shows";
  EXPECT_TRUE(view->IdleTimerRunning());
  EXPECT_TRUE(WaitFor([&] { return doc->Scroller()->HorizontalPosition() > 0; }))
      << "the view scrolls to keep the wiper in sight";
  {
    // What the view paints now: a dark line at the wiper, top to bottom.
    const wxSize size = view->GetClientSize();
    // The view is painted into a 24-bit bitmap, so the pixels of the wiper line can be read back.
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC dc(bitmap);
    view->DrawContent(dc, wxRect(wxPoint(0, 0), size));
    // The wiper position is in document pixels, so the scroll offset is taken off to get the
    // column in the view.
    const int x = view->WiperPosition() - doc->Scroller()->HorizontalPosition();
    // The bitmap is deselected from the memory DC before ConvertToImage reads it.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    ASSERT_TRUE(x >= 0 && x < size.x) << "the wiper is in sight";
    // A red value below 64 at the top, a third of the way down and the bottom shows a dark line
    // across the whole height.
    for (int y : {2, size.y / 3, size.y - 2}) EXPECT_LT(image.GetRed(x, y), 64) << "wiper at row " << y;
  }

  struct Row {
    int id;
    bool enabled;
  };
  // While this document plays, Play, Close, Close All and Exit are off, and Stop and the realtime
  // command stay on.
  for (const Row& r : {Row{kCmdSynthPlay, false}, Row{kCmdSynthStop, true}, Row{wxID_CLOSE, false},
                       Row{wxID_EXIT, false}, Row{wxID_CLOSE_ALL, false}, Row{kCmdSynthRealtime, true}}) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(Enabled(doc, r.id), r.enabled);
  }

  {
    // Another document: only its Close differs, as it is not the one playing.
    wxCommandEvent none;
    wxGetApp().OnNew(none);
    ASSERT_EQ(ZTDocument::AllDocuments().size(), 2u);
    // The new document is whichever of the two is not the playing one, whatever order AllDocuments
    // keeps.
    ZTDocument* other = ZTDocument::AllDocuments().back() == doc ? ZTDocument::AllDocuments().front()
                                                                : ZTDocument::AllDocuments().back();
    EXPECT_TRUE(Enabled(other, wxID_CLOSE));
    EXPECT_FALSE(Enabled(other, wxID_EXIT));
    // Stop is enabled in the other document too: it can stop the play even though that play is not
    // its own.
    EXPECT_TRUE(Enabled(other, kCmdSynthStop));
    EXPECT_TRUE(SynthBusy());
  }

  Command(doc, kCmdSynthStop);
  EXPECT_FALSE(SynthBusy());
  EXPECT_TRUE(WaitFor([&] { return view->WiperPosition() < 0 && !view->IdleTimerRunning(); }))
      << "the wiper goes and the view idles";
  EXPECT_TRUE(Enabled(doc, wxID_CLOSE));
  EXPECT_FALSE(Enabled(doc, kCmdSynthStop));
}

TEST_F(PlaybackTest, TransportSlidersSetTheControls) {
  ASSERT_NE(ZTWindowState::TransportWindow(), nullptr) << "made at start-up";
  using G = ZTTransportWindow;
  struct Case {
    G::Group group;
    int position;
    const char* text;
    float value; // the control the slider writes
  };
  // The expected values trace a mapping from position to speed. Position 32 is 1x. Above 32, each
  // step adds 7/32, so position 33 gives 1.21875x and position 64 gives 8x. Below 32 the speed is
  // the reciprocal of that mirror value. The model's timeScale is the inverse of the speed. Pitch
  // moves half a semitone per step from 48, so 49 gives 2^(0.5/12) ≈ 1.0293. Volume and noise move
  // half a dB per step from 48, so 0 gives 10^(-24/20) ≈ 0.0631.
  const Case cases[] = {
      {G::kSpeed, 0, "0.125x", 8.0f},           {G::kSpeed, 64, "8.000x", 0.125f},
      {G::kSpeed, 32, "1.000x", 1.0f},          {G::kSpeed, 33, "1.219x", 1.0f / 1.21875f},
      {G::kSpeed, 31, "0.821x", 1.21875f},      {G::kPitch, 0, "-24.00 semitones", 0.25f},
      {G::kPitch, 96, "24.00 semitones", 4.0f}, {G::kPitch, 49, "0.50 semitones", 1.0293022f},
      {G::kVolume, 0, "-24.00 dB", 0.0630957f}, {G::kNoise, 96, "24.00 dB", 15.848932f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    model_->repositionPending = false;
    Scroll(c.group, c.position);
    EXPECT_EQ(ZTWindowState::TransportWindow()->ValueText(c.group), c.text);
    // The four fields are indexed by group, so this relies on the group enum running speed, pitch,
    // volume, noise from zero.
    const float fields[] = {model_->timeScale, model_->pitchRatio, model_->ampGain, model_->noiseGain};
    // The tolerance is relative to the expected value, so small values such as 0.0631 get a small
    // tolerance.
    EXPECT_NEAR(fields[c.group], c.value, 1e-5f * c.value);
    if (c.group == G::kSpeed) {
      // Only speed changes set repositionPending; the flag was cleared before each case.
      EXPECT_TRUE(model_->repositionPending);
    }
  }
  SaveScreenshot(ZTWindowState::TransportWindow(), "transport-window");
  // The sliders are put back at their neutral positions: 32 for speed and 48 for the rest.
  for (auto g : {G::kSpeed, G::kPitch, G::kVolume, G::kNoise}) Scroll(g, g == G::kSpeed ? 32 : 48);
}

TEST_F(PlaybackTest, TheSlidersChangeWhatIsHeard) {
  ZTDocument* doc = DocumentWith({SteadyPartial(440.0f, 0.5f, 0.0f, 0.5f, 0.01f)});
  ASSERT_NE(doc, nullptr);
  // A slider moved from the keyboard, as a user would.
  wxSlider* pitch = ZTWindowState::TransportWindow()->Slider(ZTTransportWindow::kPitch);
  // Starting at 71, one Right key must reach 72, which is +12 semitones. This shows the keyboard
  // path updates the label as well.
  Scroll(ZTTransportWindow::kPitch, 71);
  pitch->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pitch; }));
  wxUIActionSimulator sim;
  sim.Char(WXK_RIGHT);
  ASSERT_TRUE(WaitFor([&] { return pitch->GetValue() == 72; }));
  EXPECT_EQ(ZTWindowState::TransportWindow()->ValueText(ZTTransportWindow::kPitch), "12.00 semitones");
  Scroll(ZTTransportWindow::kVolume, 36); // -6 dB
  Scroll(ZTTransportWindow::kSpeed, 64);  // 8 times

  const Capture played = PlayThrough([&] { Command(doc, kCmdSynthPlay); });
  size_t first = 0, last = 0;
  played.Extent(1e-3f, &first, &last);
  ASSERT_GT(last, first + 1000);
  EXPECT_NEAR(played.Seconds(), 0.5 / 8, 2 * 192 / 44100.0);
  // +12 semitones doubles 440 Hz to 880 Hz, and -6 dB scales 0.5 by 0.501187. The 440 Hz check
  // shows the original pitch is gone.
  EXPECT_NEAR(AmplitudeAt(played.left, first + 400, last - 400, 880.0), 0.5 * 0.501187, 0.01);
  EXPECT_LT(AmplitudeAt(played.left, first + 400, last - 400, 440.0), 0.01);
  for (auto g : {ZTTransportWindow::kPitch, ZTTransportWindow::kVolume}) Scroll(g, 48);
}

TEST_F(PlaybackTest, SpeedMenuChecksItsItemAndMovesTheSlider) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  struct Case {
    int id;
    const char* answer; // for "Other...", null when no dialog
    float timeScale;
    int position;
    const char* text;
  };
  // Answers of 0, -2, 200000 and "fast" leave the previous 3x in place, and 20 is accepted. The
  // positions fit the fraction being dropped: 2x works out to 36.57 and expects 36. A 20x speed
  // works out past the top, so the slider is expected at 64 while the text shows 20.000x.
  const Case cases[] = {
      {kCmdSpeed2x, nullptr, 0.5f, 36, "2.000x"},
      {kCmdSpeedEighth, nullptr, 8.0f, 0, "0.125x"},
      {kCmdSpeedOther, "3", 1.0f / 3.0f, 41, "3.000x"},
      {kCmdSpeedOther, "0", 1.0f / 3.0f, 41, "3.000x"},
      {kCmdSpeedOther, "-2", 1.0f / 3.0f, 41, "3.000x"},
      {kCmdSpeedOther, "200000", 1.0f / 3.0f, 41, "3.000x"},
      {kCmdSpeedOther, "fast", 1.0f / 3.0f, 41, "3.000x"},
      {kCmdSpeedOther, "20", 0.05f, 118, "20.000x"},
      {kCmdSpeed1x, nullptr, 1.0f, 32, "1.000x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "menu item");
    if (c.answer) {
      // The dialog handler types the answer and transfers it, as OK would, before returning
      // wxID_OK.
      auto answer = ExpectDialog<ZTAmountDialog>([&](ZTAmountDialog* d) {
        d->TextControl()->ChangeValue(c.answer);
        d->TransferDataFromWindow();
        return wxID_OK;
      });
      wxTEST_DIALOG(Command(doc, c.id), answer);
    } else {
      WithoutDialogs([&] { Command(doc, c.id); });
    }
    EXPECT_FLOAT_EQ(model_->timeScale, c.timeScale);
    EXPECT_EQ(ZTWindowState::TransportWindow()->Slider(ZTTransportWindow::kSpeed)->GetValue(),
              std::min(c.position, 64));
    EXPECT_EQ(ZTWindowState::TransportWindow()->ValueText(ZTTransportWindow::kSpeed), c.text);
    for (int id = kCmdSpeed1x; id <= kCmdSpeedOther; ++id) {
      bool checked = false;
      EXPECT_TRUE(Enabled(doc, id, &checked));
      // Exactly the chosen preset is checked. Other... is never checked, even after it sets a
      // speed.
      EXPECT_EQ(checked, id == c.id && id != kCmdSpeedOther) << id;
    }
  }
}

TEST_F(PlaybackTest, ControlsCommandMakesANewTransportWindowAfterAClose) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  // Half speed is set before the window is closed, so the window made later must show 0.500x from
  // the model.
  Command(doc, kCmdSpeedHalf);
  ASSERT_NE(ZTWindowState::TransportWindow(), nullptr);
  ZTWindowState::TransportWindow()->Close(true);
  // The close may finish only once events run, so the test waits until the window state no longer
  // holds the window.
  ASSERT_TRUE(WaitFor([] { return ZTWindowState::TransportWindow() == nullptr; }));
  EXPECT_TRUE(Enabled(doc, kCmdShowControls));
  Command(doc, kCmdShowControls);
  ASSERT_NE(ZTWindowState::TransportWindow(), nullptr);
  EXPECT_EQ(ZTWindowState::TransportWindow()->ValueText(ZTTransportWindow::kSpeed), "0.500x") << "the model's speed";
  EXPECT_EQ(ZTWindowState::TransportWindow()->ValueText(ZTTransportWindow::kPitch), "0.00 semitones");
}

TEST_F(PlaybackTest, TheTransportWindowShowsTheModelsControls) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  using G = ZTTransportWindow;
  // Positions 72, 36 and 60 give +12 semitones, -6 dB and +6 dB. Half speed lands at about 27.4,
  // shown at position 27.
  Scroll(G::kPitch, 72);  // +12 semitones
  Scroll(G::kVolume, 36); // -6 dB
  Scroll(G::kNoise, 60);  // +6 dB
  Command(doc, kCmdSpeedHalf);
  ZTWindowState::TransportWindow()->Close(true);
  ASSERT_TRUE(WaitFor([] { return ZTWindowState::TransportWindow() == nullptr; }));
  EXPECT_FLOAT_EQ(model_->pitchRatio, 2.0f) << "closing the window leaves the controls";
  Command(doc, kCmdShowControls);
  ASSERT_NE(ZTWindowState::TransportWindow(), nullptr);
  struct Case {
    G::Group group;
    int position;
    const char* text;
  };
  auto expectShown = [](const Case& c) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ZTWindowState::TransportWindow()->Slider(c.group)->GetValue(), c.position);
    EXPECT_EQ(ZTWindowState::TransportWindow()->ValueText(c.group), c.text);
  };
  for (const Case& c : {Case{G::kSpeed, 27, "0.500x"}, Case{G::kPitch, 72, "12.00 semitones"},
                        Case{G::kVolume, 36, "-6.00 dB"}, Case{G::kNoise, 60, "6.00 dB"}})
    expectShown(c);

  // Whoever changes the model, the window follows it after the command.
  model_->pitchRatio = 0.5f;
  model_->ampGain = 1.0f;
  model_->noiseGain = 0.25f;
  Command(doc, kCmdSpeed1x);
  for (const Case& c : {Case{G::kSpeed, 32, "1.000x"}, Case{G::kPitch, 24, "-12.00 semitones"},
                        Case{G::kVolume, 48, "0.00 dB"}, Case{G::kNoise, 24, "-12.04 dB"}})
    expectShown(c);
  model_->noiseGain = 1.0f;
  model_->pitchRatio = 1.0f;
  Command(doc, kCmdSpeed1x);
}

TEST_F(PlaybackTest, AStreamThatStopsOnItsOwnEndsThePlayAndTheStatusBarSaysWhy) {
  ZTDocument* doc = DocumentWith({SteadyPartial(440.0f, 0.01f, 0.0f, 20000.0f, 1.0f)});
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  Command(doc, kCmdSynthPlay);
  ASSERT_TRUE(SynthBusy());
  ASSERT_TRUE(WaitFor([&] { return view->WiperPosition() >= 0; }));
  // The device goes away: the stream stops without its callback ending the
  // play.
  ASSERT_EQ(Pa_AbortStream(PortAudioStream()), paNoError);
  EXPECT_TRUE(WaitFor([&] {
    return doc->GetStatusBar()->GetStatusText(0) == "Playback stopped: the audio device is no longer available";
  }));
  EXPECT_FALSE(SynthBusy());
  EXPECT_TRUE(WaitFor([&] { return view->WiperPosition() < 0 && !view->IdleTimerRunning(); }))
      << "the wiper goes and the view idles";
  doc->UpdateWindowUI(wxUPDATE_UI_NONE);
  EXPECT_TRUE(doc->GetToolBar()->GetToolEnabled(kCmdSynthPlay)) << "Play Sound is back";
  EXPECT_FALSE(doc->GetToolBar()->GetToolEnabled(kCmdSynthStop));

  // The space bar starts a new play rather than stopping the lost one.
  view->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == view; }));
  wxUIActionSimulator sim;
  // The lost play has already been cleared, so space starts a fresh one instead of stopping the
  // one that is gone.
  sim.Char(WXK_SPACE);
  EXPECT_TRUE(WaitFor([] { return SynthBusy(); }));
  Command(doc, kCmdSynthStop);
  EXPECT_FALSE(SynthBusy());
}

// A shown document of one long steady partial, with the Scrub tool chosen;
// null when it does not come on screen.
ZTDocument* ScrubDocument() {
  ZTDocument* doc = FreshDocument();
  if (!doc) return nullptr;
  boost::scoped_ptr<ZT_ParSet> set(MakeSet({SteadyPartial(440.0f, 0.01f, 0.0f, 20000.0f, 1.0f)}).release());
  doc->SetPartials(set, true);
  if (!WaitFor([&] { return doc->IsShownOnScreen(); })) return nullptr;
  // The Scrub tool is chosen after the document is on screen. Callers put the Select Partial tool
  // back when they finish.
  ZTToolModel::DoSetTool(kToolScrub, true);
  return doc;
}

} // namespace

TEST(PlaybackScrubTest, TheScrubToolHoldsThePlayUnderTheMouseAndSetsThePitchByHeight) {
  SynthModel* model = SynthModel::SetupSynthModel();
  model->pitchRatio = 1.0f;
  ZTDocument* doc = ScrubDocument();
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  wxCommandEvent play(wxEVT_MENU, kCmdSynthPlay);
  play.SetEventObject(doc);
  doc->ProcessWindowEvent(play);
  ASSERT_TRUE(SynthBusy());

  const wxSize size = view->GetClientSize();
  wxUIActionSimulator sim;
  struct Step {
    int x;
    bool option; // ctrl+shift: the height sets the pitch
    int y;
    float pitch;
  };
  // The button goes down only at the first step. Every later move is a drag with the button held.
  bool down = false;
  // Without the modifiers, height leaves the pitch at 1. With Ctrl+Shift, the top of the view
  // gives 4 and the middle gives 1.
  for (const Step& s : {Step{size.x / 4, false, size.y / 2, 1.0f}, Step{size.x / 2, false, 10, 1.0f},
                        Step{size.x / 3, true, 0, 4.0f}, Step{size.x / 3, true, size.y / 2, 1.0f}}) {
    SCOPED_TRACE(s.x);
    if (s.option) {
      sim.KeyDown(WXK_CONTROL);
      sim.KeyDown(WXK_SHIFT);
      // The key state is polled until both keys read as down, so the next mouse event carries both
      // modifiers.
      WaitFor([] { return wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_SHIFT); });
    }
    sim.MouseMove(view->ClientToScreen(wxPoint(s.x, s.y)));
    if (!down) {
      PumpEvents();
      sim.MouseDown();
      down = true;
    }
    const ZTViewMapping m = view->Mapping();
    // The view's mapping turns the x column into a time. The scrub time must match it closely, and
    // the play position within 0.1.
    const float t = m.Time(s.x);
    EXPECT_TRUE(WaitFor([&] { return std::fabs(model->scrubTime - t) < 0.01f; }, 3000))
        << "scrub time " << model->scrubTime << ", expected " << t;
    EXPECT_TRUE(WaitFor([&] { return std::fabs(model->currentTime - t) < 0.1f; }, 3000))
        << "the play stands at " << model->currentTime << ", expected " << t;
    EXPECT_NEAR(model->pitchRatio, s.pitch, 0.05f);
    if (s.option) {
      sim.KeyUp(WXK_SHIFT);
      sim.KeyUp(WXK_CONTROL);
      WaitFor([] { return !wxGetKeyState(WXK_CONTROL) && !wxGetKeyState(WXK_SHIFT); });
    }
  }
  sim.MouseUp();
  // A negative scrub time means no scrub. Releasing the button must clear it.
  EXPECT_TRUE(WaitFor([&] { return model->scrubTime < 0.0f; }, 3000)) << "the button up ends the scrub";
  // Scrubbing must leave no undo entry in the document.
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
  SynthModel::SynthStop(nullptr, false);
  model->pitchRatio = 1.0f;
  ZTToolModel::DoSetTool(kToolSelectPartial, true);
  CloseAllDocuments();
}

// The scrub's pitch belongs to the play under the mouse: it changes only
// while this document plays and goes back to the transport's pitch when the
// button is released.
TEST(PlaybackScrubTest, TheScrubPitchLastsOnlyWhileThisDocumentPlaysAndTheButtonIsDown) {
  SynthModel* model = SynthModel::SetupSynthModel();
  // A transport pitch of 2.0 is set first. The scrub's 4x at the top of the view replaces it while
  // the button is down, and 2.0 must return afterwards.
  model->pitchRatio = 2.0f; // the transport's +12 semitones
  ZTDocument* doc = ScrubDocument();
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  wxUIActionSimulator sim;
  struct Case {
    const char* what;
    bool playing;
    float whileDown;
  };
  // With nothing playing, the click must leave the transport pitch alone. Only while this document
  // plays does the height take over.
  for (const Case& c : {Case{"nothing plays", false, 2.0f}, Case{"this document plays", true, 4.0f}}) {
    SCOPED_TRACE(c.what);
    if (c.playing) {
      wxCommandEvent play(wxEVT_MENU, kCmdSynthPlay);
      play.SetEventObject(doc);
      doc->ProcessWindowEvent(play);
      ASSERT_TRUE(SynthBusy());
    }
    // Ctrl+Shift (Option) with a click at the top of the view: four times
    // higher while the play runs.
    sim.KeyDown(WXK_CONTROL);
    sim.KeyDown(WXK_SHIFT);
    WaitFor([] { return wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_SHIFT); });
    sim.MouseMove(view->ClientToScreen(wxPoint(view->GetClientSize().x / 3, 0)));
    PumpEvents();
    sim.MouseDown();
    // Mouse capture shows that the view took the press as a scrub drag, before the pitch is read.
    EXPECT_TRUE(WaitFor([&] { return view->HasCapture(); }, 3000));
    PumpEvents();
    EXPECT_NEAR(model->pitchRatio, c.whileDown, 0.05f);
    sim.MouseUp();
    EXPECT_TRUE(WaitFor([&] { return !view->HasCapture(); }, 3000));
    sim.KeyUp(WXK_SHIFT);
    sim.KeyUp(WXK_CONTROL);
    WaitFor([] { return !wxGetKeyState(WXK_CONTROL) && !wxGetKeyState(WXK_SHIFT); });
    EXPECT_FLOAT_EQ(model->pitchRatio, 2.0f) << "the transport's pitch is back";
    // The play is stopped at the end of each case, so the next case starts with nothing playing.
    SynthModel::SynthStop(nullptr, false);
  }
  model->pitchRatio = 1.0f;
  ZTToolModel::DoSetTool(kToolSelectPartial, true);
  CloseAllDocuments();
}
