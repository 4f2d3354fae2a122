#pragma once

class ESceneElement;
class HoScriptCommand;
class HoScriptContext;

// What an element shows: another element's image in place of its own (and back), the animation
// of its animated image, the font of its text and the text of its text field.
namespace HoElementContentCommands {

// The element shows source's image (null: its own again). With run-time loading
// ("#runtime_loading" 1) the image shown takes and drops its references; the own image waits in
// the saved renderable.
void showImageOf(ESceneElement& element, ESceneElement* source);
// "set_image": with run-time loading ("#runtime_loading" 1) the image shown takes and drops
// its references; the own image waits in the saved renderable and comes back without a source.
void cmdSetImage(HoScriptContext& context, HoScriptCommand& command);
// "set_font": an index without a font gives font 1; the element holds one use of its font.
void cmdSetFont(HoScriptContext& context, HoScriptCommand& command);
// "set_sprite_animation": an animated image's animation by index or name.
void cmdSetSpriteAnimation(HoScriptContext& context, HoScriptCommand& command);

// "set_input_text": parameters 1-8 joined become the field's text (no "text_changed") and the
// scene variable "#" + element name; the field takes the focus. Other elements are only touched.
void cmdSetInputText(HoScriptContext& context, HoScriptCommand& command);
// "clear_focus": the element's text field loses the focus.
void cmdClearFocus(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoElementContentCommands
