#pragma once

class HoScriptCommand;
class HoScriptContext;

// Painting away an element's image, rendering elements into one, and the untangle strings.
namespace HoDrawCommands {

// "draw_init": the element's image becomes a paintable copy (its own image is kept as the
// saved one); an element without an image, or already paintable, is left alone.
void cmdDrawInit(HoScriptContext& context, HoScriptCommand& command);
// "draw_restore": the copy gets its captured alpha back.
void cmdDrawRestore(HoScriptContext& context, HoScriptCommand& command);
// "draw_eraser": x, y, radius (element units), strength (1 = full), hardness (1).
void cmdDrawEraser(HoScriptContext& context, HoScriptCommand& command);
// "draw_total_alpha": the copy's remaining alpha sum into the target.
void cmdDrawTotalAlpha(HoScriptContext& context, HoScriptCommand& command);
// "render": a group (or one element) of a scene drawn into the element's own render target,
// of which the element shows its own rectangle. Main thread only; an element showing an
// ordinary image is left alone.
void cmdRender(HoScriptContext& context, HoScriptCommand& command);
// "new_untangle_string": a string between two pin elements in the scene running the script
// (only an untangle scene has strings); a missing pin is reported to the engine.
void cmdNewUntangleString(HoScriptContext& context, HoScriptCommand& command);
// "clear_untangle_strings": the untangle scene drops its strings and starts again.
void cmdClearUntangleStrings(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoDrawCommands
