#include "Game/Commands/HoMainCommandTable.h"

#include "Game/Commands/HoAnimationCommands.h"
#include "Game/Commands/HoAppCommands.h"
#include "Game/Commands/HoArrayCommands.h"
#include "Game/Commands/HoDrawCommands.h"
#include "Game/Commands/HoEffectCommands.h"
#include "Game/Commands/HoElementCommands.h"
#include "Game/Commands/HoElementContentCommands.h"
#include "Game/Commands/HoEventBlocks.h"
#include "Game/Commands/HoExtrasCommands.h"
#include "Game/Commands/HoFlowCommands.h"
#include "Game/Commands/HoGeometryCommands.h"
#include "Game/Commands/HoInventoryCommands.h"
#include "Game/Commands/HoLinkCommands.h"
#include "Game/Commands/HoLookupCommands.h"
#include "Game/Commands/HoMathCommands.h"
#include "Game/Commands/HoMessageCommands.h"
#include "Game/Commands/HoNavigationCommands.h"
#include "Game/Commands/HoObjectCommands.h"
#include "Game/Commands/HoParticleCommands.h"
#include "Game/Commands/HoPlatformCommands.h"
#include "Game/Commands/HoSignalCommands.h"
#include "Game/Commands/HoSoundCommands.h"
#include "Game/Commands/HoSpineCommands.h"
#include "Game/Commands/HoStringCommands.h"
#include "Game/Commands/HoTaskCommands.h"
#include "Game/Commands/HoTestCommands.h"
#include "Game/Commands/HoTextCommands.h"
#include "Game/Commands/HoVideoCommands.h"
#include "Game/Content/HoContentCommands.h"

#include "Script/HoScriptCommandDescription.h"
#include "Script/HoScriptContext.h"
#include "Script/HoScriptRegistry.h"

#include <mutex>
#include <string>
#include <unordered_set>

namespace {

// The commands that are accepted and do nothing.
void cmdNothing(HoScriptContext&, HoScriptCommand&) {}

// Stands in for every command whose handler is not written yet: says so once per command.
void cmdNotBuilt(HoScriptContext& context, HoScriptCommand& command) {
    // Both statics belong to the whole process, not to one context, because the handler can be
    // reached from any context that runs such a command. The lock guards the set below, as
    // std::unordered_set does not allow unsynchronised inserts from several threads. Their own
    // construction on the first call needs no guard, since the language makes initialisation of
    // local statics thread-safe.
    static std::mutex lock;
    // Keyed by the address of the command's description rather than by its name, so a lookup needs
    // no string compare, and commands that share this handler through different descriptions are
    // still reported separately. Nothing removes entries: once a command has been reported it
    // stays silent until the process ends, even when a different context runs it later. The set
    // does not own the descriptions and does not read through the pointers, it only compares them.
    static std::unordered_set<const HoScriptCommandDescription*> reported;
    {
        // The inner braces end the guard before the error is reported. std::mutex is not
        // recursive, so if reporting ever led back into this handler on the same thread while the
        // lock was held, that thread would block on itself. It also keeps other threads from
        // waiting while a message is being put out.
        std::lock_guard<std::mutex> guard(lock);
        // Insert answers two questions in one step: its second member is true only when the
        // pointer was not in the set yet. For a command in a loop, the first pass gets true and
        // goes on to the report, and the second gets false and returns without effect. Splitting
        // this into a find and a later insert outside one lock would let two threads both see the
        // command as new and report it twice.
        if (!reported.insert(command.description).second)
            return;
    }
    // For the command "new_untangle_string" the message reads "new_untangle_string: not built
    // yet". The joined string is a temporary that lives until the end of this statement, so the
    // character pointer is good for the length of the call and no longer. The report goes to the
    // context that ran the command first; contexts that meet it later get none. The script is not
    // stopped by this handler, which simply returns afterwards.
    context.reportError((std::string(command.name()) + ": not built yet").c_str(), nullptr, 0);
}

// Handlers read parameters by fixed position, so a signature and its handler must change together.
// In "is_collided", "eebxb" puts the elements at 0 and 1, the then-block at 2, the separator at 3
// and the else-block at 4, just where cmdIsCollided looks. Several names may share a handler, as
// "count_array" and "array_count" do. Use cmdNothing for a command that should be accepted
// silently and cmdNotBuilt for one that should announce itself. The named rows with a null handler
// are "init", "fun", "task" and "action", none of them of the plain kind. New rows go above the
// unnamed last one.
HoScriptCommandDescription gRows[] = {
    {kCommandInclude, "include", "x", cmdNothing},
    {kCommandInit, "init", "B", nullptr},
    {kCommandPlain, "do", "B", HoFlowCommands::cmdDo},
    {kCommandPlain, "quit", "", HoAppCommands::cmdQuit},
    {kCommandPlain, "restart", "c", HoAppCommands::cmdRestart},
    {kCommandPlain, "survey", "", HoAppCommands::cmdSurvey},
    {kCommandPlain, "open_link", "x", HoAppCommands::cmdOpenLink},
    {kCommandPlain, "change_content", "x", HoAppCommands::cmdChangeContent},
    {kCommandPlain, "generate_content", "xxv", HoAppCommands::cmdGenerateContent},
    {kCommandPlain, "push_content", "x", HoAppCommands::cmdPushContent},
    {kCommandPlain, "pop_content", "", HoAppCommands::cmdPopContent},
    {kCommandPlain, "save_wallpapers", "***", HoExtrasCommands::cmdSaveWallpapers},
    {kCommandPlain, "save_soundtrack", "", HoExtrasCommands::cmdSaveSoundtrack},
    {kCommandPlain, "screenshoot", "*", HoExtrasCommands::cmdScreenshoot},
    {kCommandPlain, "if", "*x*bxb", HoFlowCommands::cmdIf},
    {kCommandPlain, "while", "*x*b", HoFlowCommands::cmdWhile},
    {kCommandPlain, "for", "v***b", HoFlowCommands::cmdFor},
    {kCommandPlain, "for_each", "vgb", HoFlowCommands::cmdForEach},
    {kCommandPlain, "if2", "*x*X*x*bxb", HoFlowCommands::cmdIf2},
    {kCommandPlain, "if3", "*x*X*x*X*x*bxb", HoFlowCommands::cmdIf3},
    {kCommandPlain, "if4", "*x*X*x*X*x*X*x*bxb", HoFlowCommands::cmdIf4},
    {kCommandFun, "fun", "fXXXXXXXXB", nullptr},
    {kCommandPlain, "call", "f********", HoFlowCommands::cmdCall},
    {kCommandPlain, "abs", "v*", HoMathCommands::cmdAbs},
    {kCommandPlain, "set", "v*", HoMathCommands::cmdSet},
    {kCommandPlain, "add", "v*", HoMathCommands::cmdAdd},
    {kCommandPlain, "sub", "v*", HoMathCommands::cmdSub},
    {kCommandPlain, "mul", "v*", HoMathCommands::cmdMul},
    {kCommandPlain, "div", "v*", HoMathCommands::cmdDiv},
    {kCommandPlain, "sqrt", "v*", HoMathCommands::cmdSqrt},
    {kCommandPlain, "pow", "v**", HoMathCommands::cmdPow},
    {kCommandPlain, "sin", "v*", HoMathCommands::cmdSin},
    {kCommandPlain, "cos", "v*", HoMathCommands::cmdCos},
    {kCommandPlain, "atan", "v**", HoMathCommands::cmdAtan},
    {kCommandPlain, "floor", "v*", HoMathCommands::cmdFloor},
    {kCommandPlain, "set_int", "v*", HoMathCommands::cmdSetInt},
    {kCommandPlain, "set_random", "v**", HoMathCommands::cmdSetRandom},
    {kCommandPlain, "group_add", "eg", HoLookupCommands::cmdGroupAdd},
    {kCommandPlain, "group_remove", "eg", HoLookupCommands::cmdGroupRemove},
    {kCommandPlain, "math", "v*X*X*X*X*X*X*X*X*X*", HoMathCommands::cmdMath},
    {kCommandPlain, "text_to_number", "**", HoMathCommands::cmdTextToNumber},
    {kCommandPlain, "modulo", "v*", HoMathCommands::cmdModulo},
    {kCommandPlain, "shuffle_array", "v", HoMathCommands::cmdShuffleArray},
    {kCommandPlain, "shuffle_array_a", "v****", HoMathCommands::cmdShuffleArrayA},
    {kCommandPlain, "print", "xxxxxxxx", HoTextCommands::cmdPrint},
    {kCommandPlain, "call_stack", "", cmdNothing},
    {kCommandPlain, "breakpoint", "*", cmdNothing},
    {kCommandPlain, "msg", "x**", HoMessageCommands::cmdMsg},
    {kCommandPlain, "msg_top", "x***", HoMessageCommands::cmdMsgTop},
    {kCommandPlain, "after", "*b", HoFlowCommands::cmdAfter},
    {kCommandPlain, "after_fx", "*b", HoFlowCommands::cmdAfterFx},
    {kCommandPlain, "is_visible", "e*", HoElementCommands::cmdIsVisible},
    {kCommandPlain, "show", "e", HoElementCommands::cmdShow},
    {kCommandPlain, "hide", "e", HoElementCommands::cmdHide},
    {kCommandPlain, "move", "e**", HoElementCommands::cmdMove},
    {kCommandPlain, "set_z", "e*", HoElementCommands::cmdSetZ},
    {kCommandPlain, "rgba", "e****", HoElementCommands::cmdRgba},
    {kCommandPlain, "rgb", "e***", HoElementCommands::cmdRgb},
    {kCommandPlain, "rotate", "e*", HoElementCommands::cmdRotate},
    {kCommandPlain, "blend", "e*", HoElementCommands::cmdBlend},
    {kCommandPlain, "particles", "ee*", HoParticleCommands::cmdParticles},
    {kCommandPlain, "emit", "ee*****", HoParticleCommands::cmdEmit},
    {kCommandPlain, "pre_emit", "e", HoParticleCommands::cmdPreEmit},
    {kCommandPlain, "set_image", "ee", HoElementContentCommands::cmdSetImage},
    {kCommandPlain, "get_local_text", "vx", HoStringCommands::cmdGetLocalText},
    {kCommandPlain, "get_local_number", "vv", HoStringCommands::cmdGetLocalNumber},
    {kCommandPlain, "set_text", "vxxxxxxxx", HoTextCommands::cmdSetText},
    {kCommandPlain, "set_font", "**", HoElementContentCommands::cmdSetFont},
    {kCommandPlain, "text_width", "e*", HoStringCommands::cmdTextWidth},
    {kCommandPlain, "string_slice", "vx**", HoStringCommands::cmdStringSlice},
    {kCommandPlain, "string_split", "vxx", HoStringCommands::cmdStringSplit},
    {kCommandPlain, "string_contains", "vxx", HoStringCommands::cmdStringContains},
    {kCommandPlain, "in_radius", "******", HoGeometryCommands::cmdInRadius},
    {kCommandPlain, "get_distance", "*****", HoGeometryCommands::cmdGetDistance},
    {kCommandPlain, "get_at_angle", "*****", HoGeometryCommands::cmdGetAtAngle},
    {kCommandPlain, "linear_rescale", "******", HoGeometryCommands::cmdLinearRescale},
    {kCommandPlain, "lines_intersect", "********", HoGeometryCommands::cmdLinesIntersect},
    {kCommandPlain, "text_to_group", "vx", HoLookupCommands::cmdGetGroup},
    {kCommandPlain, "clear_focus", "e", HoElementContentCommands::cmdClearFocus},
    {kCommandPlain, "get_scene", "**", HoLookupCommands::cmdGetScene},
    {kCommandPlain, "get_scene_state", "*", HoLookupCommands::cmdGetSceneState},
    {kCommandPlain, "get_group", "**", HoLookupCommands::cmdGetGroup},
    {kCommandPlain, "get_element", "**", HoLookupCommands::cmdGetElement},
    {kCommandPlain, "get_function", "**", HoLookupCommands::cmdGetFunction},
    {kCommandPlain, "emit_stop", "*", HoParticleCommands::cmdEmitStop},
    {kCommandPlain, "set_tooltip", "ex", HoElementCommands::cmdSetTooltip},
    {kCommandPlain, "set_parent", "ee", HoElementCommands::cmdSetParent},
    {kCommandPlain, "link_element", "ee", HoLinkCommands::cmdLinkElement},
    {kCommandPlain, "unlink_element", "e", HoLinkCommands::cmdUnlinkElement},
    {kCommandPlain, "hash", "v", HoObjectCommands::cmdHash},
    {kCommandPlain, "render", "e**", HoDrawCommands::cmdRender},
    {kCommandPlain, "set_sprite_animation", "e*", HoElementContentCommands::cmdSetSpriteAnimation},
    {kCommandPlain, "elements_by_name", "vx*", HoArrayCommands::cmdElementsByName},
    {kCommandPlain, "clone_element", "eX", HoTaskCommands::cmdCloneElement},
    {kCommandPlain, "force_inherit_z", "e", HoTaskCommands::cmdForceInheritZ},
    {kCommandPlain, "show_tooltip", "e******", cmdNothing},
    {kCommandPlain, "draw_init", "e", HoDrawCommands::cmdDrawInit},
    {kCommandPlain, "draw_eraser", "e*****", HoDrawCommands::cmdDrawEraser},
    {kCommandPlain, "draw_total_alpha", "ve", HoDrawCommands::cmdDrawTotalAlpha},
    {kCommandPlain, "draw_restore", "e", HoDrawCommands::cmdDrawRestore},
    {kCommandPlain, "set_input_text", "exxxxxxxx", HoElementContentCommands::cmdSetInputText},
    {kCommandPlain, "animate", "e***b", HoAnimationCommands::cmdAnimate},
    {kCommandPlain, "animate_fx", "e***b", HoAnimationCommands::cmdAnimateFx},
    {kCommandPlain, "after_animate", "eb", HoAnimationCommands::cmdAfterAnimate},
    {kCommandPlain, "after_animate_fx", "eb", HoAnimationCommands::cmdAfterAnimateFx},
    {kCommandPlain, "fadein", "e*b", HoElementCommands::cmdFadein},
    {kCommandPlain, "fadein_fx", "e*b", HoElementCommands::cmdFadeinFx},
    {kCommandPlain, "fadeout", "e*b", HoElementCommands::cmdFadeout},
    {kCommandPlain, "fadeout_fx", "e*b", HoElementCommands::cmdFadeoutFx},
    {kCommandPlain, "invert", "e*b", HoElementCommands::cmdInvert},
    {kCommandPlain, "invert_fx", "e*b", HoElementCommands::cmdInvertFx},
    {kCommandPlain, "beizer_animate", "e**b", HoAnimationCommands::cmdBeizerAnimate},
    {kCommandPlain, "beizer_animate_fx", "e**b", HoAnimationCommands::cmdBeizerAnimateFx},
    {kCommandPlain, "effect_finish_on_element", "*", HoEffectCommands::cmdEffectFinishOnElement},
    {kCommandPlain, "effect_finish", "*", HoEffectCommands::cmdEffectFinish},
    {kCommandPlain, "effect_remove", "*", HoEffectCommands::cmdEffectRemove},
    {kCommandPlain, "effect_move", "e****bb", HoEffectCommands::cmdEffectMove},
    {kCommandPlain, "effect_sand", "e***bb", HoEffectCommands::cmdEffectSand},
    {kCommandPlain, "effect_explode", "e**bb", HoEffectCommands::cmdEffectExplode},
    {kCommandPlain, "effect_rotate", "e**bb", HoEffectCommands::cmdEffectRotate},
    {kCommandPlain, "effect_rotate_to", "e***bb", HoEffectCommands::cmdEffectRotateTo},
    {kCommandPlain, "effect_changepage", "eee*bb", HoEffectCommands::cmdEffectChangepage},
    {kCommandPlain, "effect_wobble", "e**", HoEffectCommands::cmdEffectWobble},
    {kCommandPlain, "effect_wobble_once", "e********", HoEffectCommands::cmdEffectWobbleOnce},
    {kCommandPlain, "effect_shine", "e****", HoEffectCommands::cmdEffectShine},
    {kCommandPlain, "effect_rope", "e***bb", HoEffectCommands::cmdEffectRope},
    {kCommandPlain, "effect_blackhole", "e***bb", HoEffectCommands::cmdEffectBlackhole},
    {kCommandPlain, "effect_rotate_around", "e*****bb", HoEffectCommands::cmdEffectRotateAround},
    {kCommandPlain, "effect_brush", "eebb", HoEffectCommands::cmdEffectBrush},
    {kCommandPlain, "effect_tick", "v**bb", HoEffectCommands::cmdEffectTick},
    {kCommandPlain, "effect_stretch", "eee", HoEffectCommands::cmdEffectStretch},
    {kCommandPlain, "effect_gradient", "e********bb", HoEffectCommands::cmdEffectGradient},
    {kCommandPlain, "is_collided", "eebxb", HoTestCommands::cmdIsCollided},
    {kCommandPlain, "in_element", "e**bxb", HoTestCommands::cmdInElement},
    {kCommandPlain, "if_task", "*bxb", HoTestCommands::cmdIfTask},
    {kCommandPlain, "if_element", "*bxb", HoTestCommands::cmdIfElement},
    {kCommandPlain, "if_number", "*bxb", HoTestCommands::cmdIfNumber},
    {kCommandPlain, "if_group", "*bxb", HoTestCommands::cmdIfGroup},
    {kCommandPlain, "if_sound", "*bxb", HoTestCommands::cmdIfSound},
    {kCommandPlain, "if_scene", "*bxb", HoTestCommands::cmdIfScene},
    {kCommandPlain, "if_function", "*bxb", HoTestCommands::cmdIfFunction},
    {kCommandPlain, "if_array", "*bxb", HoTestCommands::cmdIfArray},
    {kCommandPlain, "if_signal", "*bxb", HoTestCommands::cmdIfSignal},
    {kCommandPlain, "if_particle", "*bxb", HoTestCommands::cmdIfParticle},
    {kCommandPlain, "if_video", "*bxb", HoTestCommands::cmdIfVideo},
    {kCommandPlain, "if_type", "*x*bxb", HoTestCommands::cmdIfType},
    {kCommandPlain, "if_linked", "*bxb", HoTestCommands::cmdIfLinked},
    {kCommandPlain, "if_parent", "vebxb", HoTestCommands::cmdIfParent},
    {kCommandPlain, "count_array", "**", HoStringCommands::cmdCountArray},
    {kCommandPlain, "array_count", "**", HoStringCommands::cmdCountArray},
    {kCommandPlain, "sort_array", "*f", HoArrayCommands::cmdSortArray},
    {kCommandPlain, "array_sort", "*f", HoArrayCommands::cmdSortArray},
    {kCommandPlain, "map_array", "**f", HoArrayCommands::cmdMapArray},
    {kCommandPlain, "get_type", "**", HoArrayCommands::cmdGetType},
    {kCommandPlain, "cam_transform", "***", HoGeometryCommands::cmdCamTransform},
    {kCommandPlain, "get_picked_element", "v", HoLookupCommands::cmdGetPickedElement},
    {kCommandPlain, "effect_ghostin", "e*b", HoEffectCommands::cmdEffectGhostin},
    {kCommandPlain, "effect_ghostout", "e*b", HoEffectCommands::cmdEffectGhostout},
    {kCommandPlain, "effect_ghostin_fx", "e*b", HoEffectCommands::cmdEffectGhostinFx},
    {kCommandPlain, "effect_ghostout_fx", "e*b", HoEffectCommands::cmdEffectGhostoutFx},
    {kCommandPlain, "effect_hoverin", "e**b", HoEffectCommands::cmdEffectHoverin},
    {kCommandPlain, "effect_hoverout", "e**b", HoEffectCommands::cmdEffectHoverout},
    {kCommandPlain, "effect_hoverin_fx", "e**b", HoEffectCommands::cmdEffectHoverinFx},
    {kCommandPlain, "effect_hoverout_fx", "e**b", HoEffectCommands::cmdEffectHoveroutFx},
    {kCommandPlain, "execute_immediately", "b", HoFlowCommands::cmdExecuteImmediately},
    {kCommandPlain, "event", "ae*", HoAnimationCommands::cmdEvent},
    {kCommandPlain, "signal", "a*", HoSignalCommands::cmdSignal},
    {kCommandPlain, "wait", "ab", HoSignalCommands::cmdWait},
    {kCommandPlain, "abort", "a", HoSignalCommands::cmdAbort},
    {kCommandPlain, "sound", "s*****", HoSoundCommands::cmdSound},
    {kCommandPlain, "hover_sound", "es*", HoSoundCommands::cmdHoverSound},
    {kCommandPlain, "music", "m*****", HoContentCommands::cmdMusic},
    {kCommandPlain, "pause_all_voice", "*", HoSoundCommands::cmdPauseAllVoice},
    {kCommandPlain, "pause_sounds", "*", HoSoundCommands::cmdPauseSounds},
    {kCommandPlain, "ambiental_sounds", "*", HoSoundCommands::cmdAmbientalSounds},
    {kCommandPlain, "control_sound", "s*", HoSoundCommands::cmdControlSound},
    {kCommandPlain, "pan_sound", "s*", HoSoundCommands::cmdPanSound},
    {kCommandPlain, "pitch_shift", "s*", HoSoundCommands::cmdPitchShift},
    {kCommandPlain, "get_tasks_with_no_sound", "*", cmdNothing},
    {kCommandPlain, "video", "e***", HoVideoCommands::cmdVideo},
    {kCommandPlain, "video_seek", "e*", HoVideoCommands::cmdVideoSeek},
    {kCommandPlain, "video_play", "e**", HoVideoCommands::cmdVideoPlay},
    {kCommandPlain, "video_pause", "e", HoVideoCommands::cmdVideoPause},
    {kCommandPlain, "pick", "vab", HoInventoryCommands::cmdPick},
    {kCommandPlain, "use", "i*", HoInventoryCommands::cmdUse},
    {kCommandPlain, "untake", "*", HoInventoryCommands::cmdUntake},
    {kCommandPlain, "inventory_state", "*", HoInventoryCommands::cmdInventoryState},
    {kCommandPlain, "goto", "c**", HoContentCommands::cmdGoto},
    {kCommandPlain, "goto_clean", "c*", HoNavigationCommands::cmdGotoClean},
    {kCommandPlain, "open", "c", HoContentCommands::cmdOpen},
    {kCommandPlain, "open_transparent", "c", HoContentCommands::cmdOpenTransparent},
    {kCommandPlain, "close", "c", HoContentCommands::cmdClose},
    {kCommandPlain, "check_location_tasks", "**", HoNavigationCommands::cmdCheckLocationTasks},
    {kCommandPlain, "close_all_scenes", "*", HoContentCommands::cmdCloseAllScenes},
    {kCommandPlain, "clear_pan_target", "*", HoNavigationCommands::cmdClearPanTarget},
    {kCommandTask, "task", "xvb", nullptr},
    {kCommandTask, "action", "xvb", nullptr},
    {kCommandPlain, "disable", "teb", HoTaskCommands::cmdDisable},
    {kCommandPlain, "enable", "teb", HoTaskCommands::cmdEnable},
    {kCommandPlain, "complete", "teb", HoTaskCommands::cmdComplete},
    {kCommandPlain, "tmp_disable_all_tasks", "c", HoTaskCommands::cmdTmpDisableAllTasks},
    {kCommandPlain, "enable_tmp_disabled_tasks", "c", HoTaskCommands::cmdEnableTmpDisabledTasks},
    {kCommandPlain, "tmp_disable_all_actions", "c", HoTaskCommands::cmdTmpDisableAllActions},
    {kCommandPlain, "enable_tmp_disabled_actions", "c", HoTaskCommands::cmdEnableTmpDisabledActions},
    {kCommandPlain, "task_add", "te", HoTaskCommands::cmdTaskAdd},
    {kCommandPlain, "get_tasks_for_scene", "**", HoTaskCommands::cmdGetTasksForScene},
    {kCommandOn, "on", "aB", HoSignalCommands::cmdOn},
    {kCommandEvent, "on_hint", "B", HoEventBlocks::cmdOnHint},
    {kCommandEvent, "on_look", "*B", HoEventBlocks::cmdOnLook},
    {kCommandEvent, "on_pick", "*B", HoEventBlocks::cmdOnPick},
    {kCommandEvent, "on_use", "**B", HoEventBlocks::cmdOnUse},
    {kCommandEvent, "on_dummy_use", "B", HoEventBlocks::cmdOnDummyUse},
    {kCommandEvent, "on_goto", "*B", HoEventBlocks::cmdOnGoto},
    {kCommandEvent, "on_start_move", "B", HoEventBlocks::cmdOnStartMove},
    {kCommandEvent, "on_move", "e**B", HoEventBlocks::cmdOnMove},
    {kCommandEvent, "on_end_move", "B", HoEventBlocks::cmdOnEndMove},
    {kCommandEvent, "on_rotate", "B", HoEventBlocks::cmdOnRotate},
    {kCommandEvent, "on_click", "*B", HoEventBlocks::cmdOnClick},
    {kCommandEvent, "on_pressed", "*B", HoEventBlocks::cmdOnPressed},
    {kCommandEvent, "on_released", "*B", HoEventBlocks::cmdOnReleased},
    {kCommandEvent, "on_hover", "B", HoEventBlocks::cmdOnHover},
    {kCommandEvent, "on_hovering", "B", HoEventBlocks::cmdOnHovering},
    {kCommandEvent, "on_mouse_out", "B", HoEventBlocks::cmdOnMouseOut},
    {kCommandEvent, "on_slide", "****B", HoEventBlocks::cmdOnSlide},
    {kCommandPlain, "nuv_ads", "**", cmdNothing},
    {kCommandPlain, "nuv_rate", "*", HoPlatformCommands::cmdNuvRate},
    {kCommandPlain, "nuv_give_feedback", "", cmdNothing},
    {kCommandPlain, "nuv_more_games", "", cmdNothing},
    {kCommandPlain, "nuv_isplash", "", cmdNothing},
    {kCommandPlain, "nuv_tell_friend", "", HoPlatformCommands::cmdNuvTellFriend},
    {kCommandPlain, "nuv_support", "", cmdNothing},
    {kCommandPlain, "nuv_privacy", "", cmdNothing},
    {kCommandPlain, "nuv_terms", "", cmdNothing},
    {kCommandPlain, "nuv_report", "**", cmdNothing},
    {kCommandPlain, "nuv_custom_report", "*******", cmdNothing},
    {kCommandPlain, "nuv_strategy_guide", "**", cmdNothing},
    {kCommandPlain, "nuv_app_open", "", cmdNothing},
    {kCommandPlain, "nuv_app_install", "", cmdNothing},
    {kCommandPlain, "ios_lock_rotation", "*", cmdNothing},
    {kCommandPlain, "nuv_splash", "***", cmdNothing},
    {kCommandPlain, "nuv_feedback", "*", cmdNothing},
    {kCommandPlain, "nuv_refresh_rate", "*", cmdNothing},
    {kCommandPlain, "ios_device_autolock", "**", cmdNothing},
    {kCommandPlain, "ios_refresh_wifi_state", "", cmdNothing},
    {kCommandPlain, "ios_network_state", "*", HoPlatformCommands::cmdIosNetworkState},
    {kCommandPlain, "ios_force_reset_zoom", "", cmdNothing},
    {kCommandPlain, "ios_smooth_reset_zoom", "*", cmdNothing},
    {kCommandPlain, "skip_to", "t", cmdNothing},
    {kCommandPlain, "get_time_sec", "**", HoGeometryCommands::cmdGetTimeSec},
    {kCommandPlain, "get_time_sec_local", "**", HoGeometryCommands::cmdGetTimeSec},
    {kCommandPlain, "get_timestamp", "**", HoGeometryCommands::cmdGetTimestamp},
    {kCommandPlain, "get_timestamp_local", "*", HoGeometryCommands::cmdGetTimestamp},
    {kCommandPlain, "get_app_running_time", "*", cmdNothing},
    {kCommandPlain, "is_timestamp_server_time", "*", cmdNothing},
    {kCommandPlain, "sub_time", "**", cmdNothing},
    {kCommandPlain, "get_local_time", "***", cmdNothing},
    {kCommandPlain, "new_untangle_string", "ee", cmdNotBuilt},
    {kCommandPlain, "clear_untangle_strings", "", cmdNotBuilt},
    {kCommandPlain, "sp_animate", "e****", HoSpineCommands::cmdSPAnimate},
    {kCommandPlain, "sp_set_mix", "e***", HoSpineCommands::cmdSPSetMix},
    {kCommandPlain, "sp_mix_all", "e*", HoSpineCommands::cmdSPMixAll},
    {kCommandPlain, "sp_set_skin", "e*", HoSpineCommands::cmdSPSetSkin},
    {kCommandPlain, "sp_show_slot", "e**", HoSpineCommands::cmdSPShowSlot},
    {kCommandPlain, "sp_after_animate", "eb", HoSpineCommands::cmdSPAfterAnimate},
    {kCommandPlain, "sp_after_loop", "e*", HoSpineCommands::cmdSPAfterLoop},
    {kCommandPlain, "sp_after_event", "e**", HoSpineCommands::cmdSPAfterEvent},
    {kCommandPlain, "sp_rotate_slot", "e**", HoSpineCommands::cmdSPRotateSlot},
    {kCommandPlain, "sp_copy_animation", "e**", HoSpineCommands::cmdSPCopyAnimation},
    {kCommandPlain, "sp_show_parent_slot", "e**", HoSpineCommands::cmdSPShowParentSlot},
    {kCommandPlain, "sp_seek", "e*", HoSpineCommands::cmdSPSeek},
    {kCommandPlain, "sp_attach_element", "ee*", HoSpineCommands::cmdSPAttachElement},
    {kCommandPlain, "sp_dettach_element", "ee", HoSpineCommands::cmdSPDettachElement},
    {kCommandPlain, "sp_set_speed", "e*", HoSpineCommands::cmdSPSetSpeed},
    {kCommandPlain, "sp_load", "e*b", HoSpineCommands::cmdSPLoad},
    {kCommandPlain, "sp_unload", "e", HoSpineCommands::cmdSPUnload},
    {kCommandPlain, "dump", "*", HoObjectCommands::cmdDump},
    {kCommandPlain, "obj_to_store", "****", HoObjectCommands::cmdObjToStore},
    {kCommandPlain, "store_to_obj", "***", HoObjectCommands::cmdStoreToObj},
    {kCommandPlain, "store_to_obj_cloud", "***", cmdNothing},
    {kCommandPlain, "reset_obj", "*", HoObjectCommands::cmdResetObj},
    {kCommandPlain, "new_object", "*", HoObjectCommands::cmdNewObject},
    {kCommandPlain, "fb_share", "*", cmdNothing},
    {kCommandPlain, "fb_share_detailed", "******", cmdNothing},
    {kCommandPlain, "fb_share_tagged", "******", cmdNothing},
    {kCommandPlain, "fb_requests_dialog", "f***", cmdNothing},
    {kCommandPlain, "fb_friend_for_zibo_id", "**", cmdNothing},
    {kCommandPlain, "", "", nullptr},
};

} // namespace

// Hands out the array itself, not a copy, so a change made through the pointer is seen by everyone
// who uses the table, the registry call below included. The array has static storage: the pointer
// stays valid for the life of the program and must not be freed. A loop over it should stop at
// rowCount(), because the row after the last command is the closing one, with an empty name and a
// null handler. Calling this does not register the commands.
HoScriptCommandDescription* HoMainCommandTable::rows() {
    return gRows;
}

// The number of real commands, so valid indexes into rows() run from 0 to rowCount() - 1. The
// value is fixed at compile time and can be asked for before or after registration.
int HoMainCommandTable::rowCount() {
    // Dividing the array's bytes by one row's bytes gives the row count, so adding a command needs
    // no number changed by hand. This works only where gRows is visible as an array: on the
    // pointer from rows(), sizeof would measure the pointer instead. The 1 taken off is the
    // closing row; three commands plus that row give 4 - 1 = 3. If the closing row were dropped,
    // the last real command would go missing from the count. The cast comes before the
    // subtraction, so that is done in signed int.
    return static_cast<int>(sizeof(gRows) / sizeof(gRows[0])) - 1;
}

// May be called from several places and threads: the first call registers the table and the later
// ones do nothing. A call that arrives while another thread is still registering waits for it, so
// on a normal return the registration has been carried out, whichever thread did it. It must not
// be reached again from inside registerTable, because a nested call on the same flag would wait
// for itself.
void HoMainCommandTable::registerOnce() {
    // Static, so all calls share one flag for the life of the process; a plain local would be
    // fresh each time and let the table be registered again. There is no way here to reset it.
    static std::once_flag once;
    // The registry receives the array's address without rowCount(), so the table's length is not
    // passed along, and the empty-named row is the one end mark the array carries itself. The
    // lambda captures nothing because gRows is at namespace scope. If registerTable left by an
    // exception, call_once would pass it on to the caller and leave the flag unset, so the next
    // call would try the registration again from the start.
    std::call_once(once, [] { HoScriptRegistry::registerTable(gRows, 0); });
}
