/*
 * Keeps one remembered text per amount dialog in a static array, filled once with each transform's
 * initial text and the two threshold defaults. Get hands out references into that array, so a
 * string from Get can be passed straight to Ask as its text.
 */
#include "ui/AmountTexts.h"

#include "editing/SelectionCommands.h"
#include "editing/Transforms.h"
#include "ui/ModalDialog.h"

namespace {

wxString* MakeTexts() {
  static wxString texts[ZTAmountTexts::kCount];
  texts[ZTAmountTexts::kTranspose] = TransformText(ZTTransform::Transpose).initialText;
  texts[ZTAmountTexts::kChangeAmplitude] = TransformText(ZTTransform::ChangeAmplitude).initialText;
  texts[ZTAmountTexts::kFade] = TransformText(ZTTransform::FadeIn).initialText;
  texts[ZTAmountTexts::kTimeShift] = TransformText(ZTTransform::TimeShift).initialText;
  texts[ZTAmountTexts::kFrequencyShift] = TransformText(ZTTransform::FrequencyShift).initialText;
  texts[ZTAmountTexts::kScaleTime] = TransformText(ZTTransform::ScaleTime).initialText;
  texts[ZTAmountTexts::kAmplitudeThreshold] = kAmplitudeThresholdInitialText;
  texts[ZTAmountTexts::kDurationThreshold] = kDurationThresholdInitialText;
  return texts;
}

} // namespace

wxString& ZTAmountTexts::Get(Id id) {
  // MakeTexts runs only on the first Get, because a function-local static is initialised once;
  // every later call indexes the same array.
  static wxString* texts = MakeTexts();
  return texts[id];
}

bool ZTAmountTexts::Ask(const wxString& title, const wxString& prompt, const wxString& units, wxString& text,
                        double& amount) {
  ZTAmountDialog dialog(title.utf8_str(), prompt.utf8_str(), units.utf8_str(), &text);
  if (dialog.ShowModal() != wxID_OK) return false;
  return text.ToDouble(&amount);
}
