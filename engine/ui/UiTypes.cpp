// Type registry entries of the UI components, so layout files can describe them.
#include "engine/ui/UiTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"

namespace engine::ui::detail {
// Describes the UI enums and components to the type registry, each component with its base type
// and its fields as member pointers. The enums come first, and Graphic is entered before Image and
// Text, which name it as their base. LinkTypes has no work of its own: a linker takes an object
// file out of a static library only when one of its symbols is needed, and a reference to this
// function creates that need.
bool LinkTypes() { return true; }
}  // namespace engine::ui::detail

EMBER_REGISTER(EngineUiTypes) {
  using namespace engine;
  namespace r = engine::reflect;

  // The numbers in these enum tables are written by hand, so a reordered or inserted enumerator
  // must be changed here as well.
  r::RegisterEnum<CanvasRenderMode>("CanvasRenderMode", "engine::CanvasRenderMode",
                                    {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
  r::RegisterEnum<ImageShape>("ImageShape", "engine::ImageShape",
                              {{"Rect", 0}, {"RoundedRect", 1}, {"Circle", 2}, {"Coin", 3}, {"Gear", 4},
                               {"VibrationIcon", 5}, {"MusicIcon", 6}, {"Star", 7}, {"Spark", 8}, {"Hand", 9},
                               {"Custom", 10}});
  // The values run row by row from the top, 3 * row + column: MiddleCenter is 3 * 1 + 1 = 4.
  r::RegisterEnum<TextAlignment>("TextAlignment", "engine::TextAlignment",
                                 {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                                  {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                                  {"LowerRight", 8}});

  // The quoted names are separate from the C++ names, so renaming a member does not rename its
  // field in the registry.
  r::Register<RectTransform, Component>("RectTransform", "engine::RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
  // sortingOrder is the first key when RootCanvases sorts; equal values fall back to Sequence().
  r::Register<Canvas, Component>("Canvas", "engine::Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("sortingOrder", &Canvas::sortingOrder);
  // Nested groups combine in the canvas walk: alphas multiply, so 0.5 inside 0.5 gives 0.25, and
  // one false flag holds for everything below it.
  r::Register<CanvasGroup, Component>("CanvasGroup", "engine::CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  // Colour and raycastTarget are listed once here, not again under Image and Text.
  r::Register<Graphic, Component>("Graphic", "engine::Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget);
  r::Register<Image, Graphic>("Image", "engine::Image")
      .Field("shape", &Image::shape)
      .Field("cornerRadius", &Image::cornerRadius);
  r::Register<Text, Graphic>("Text", "engine::Text")
      .Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("bold", &Text::bold);
  // A Button is entered as a plain Component, not a Graphic, and refers to the graphic it works
  // with through targetGraphic.
  r::Register<Button, Component>("Button", "engine::Button")
      .Field("interactable", &Button::interactable)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor);
  r::Register<AnimatedText, Component>("AnimatedText", "engine::AnimatedText")
      .Field("amplitude", &AnimatedText::amplitude)
      .Field("speed", &AnimatedText::speed)
      .Field("letterDelay", &AnimatedText::letterDelay)
      .Field("unscaledTime", &AnimatedText::unscaledTime);
  // The layout pass applies a fitter only on a node that also has a RectTransform.
  r::Register<SafeAreaFitter, Component>("SafeAreaFitter", "engine::SafeAreaFitter")
      .Field("fitTop", &SafeAreaFitter::fitTop)
      .Field("fitBottom", &SafeAreaFitter::fitBottom)
      .Field("fitLeft", &SafeAreaFitter::fitLeft)
      .Field("fitRight", &SafeAreaFitter::fitRight);
}
