/*
 * Answers whether the engine gives a script name a meaning and whether it sets that variable, from
 * one constant table of names and kinds. The first look-up builds an index over the table, with
 * plain names in a hash and names ending in '*' kept as prefixes; later look-ups only read it.
 * Both questions go through the same search, which yields a table entry or null, and the entry's
 * kind decides the rest. Where several entries fit a name, table order settles it, so the place of
 * a new row matters.
 */
#include "Script/Language/HoEngineNames.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace HoEngineNamesTable {

using K = HoEngineNameKind;

// docs/names.md says what each means; a test fails when the engine uses a name missing here.
constexpr HoEngineName kEngineNames[] = {
    // The game scene's variables.
    {"##content_name", K::Sets}, {"##platform", K::Sets}, {"##GAME_TYPE", K::Sets}, {"##UDID", K::Sets},
    {"##version", K::Sets}, {"##sessionId", K::Sets}, {"##streaming", K::Sets}, {"##hd_support", K::Sets},
    {"##widescreen", K::Sets}, {"##m3_is_low_end", K::Sets}, {"##e_is_ce", K::Sets}, {"##e_is_survey", K::Sets},
    {"##pointer_x", K::Sets}, {"##pointer_y", K::Sets}, {"##active_scene", K::Sets}, {"##main_scene", K::Sets},
    {"##root_scene", K::Sets}, {"##inventory_scene", K::Sets}, {"##inventory_items", K::Sets},
    {"##picked_inventory", K::Sets}, {"##duplicated_profile", K::Sets}, {"##savegame_exists", K::Sets},
    {"##location_tasks_state", K::Sets}, {"##hud_deserialized", K::Sets}, {"##txt_*", K::Sets},
    {"##profile_name_*", K::Sets}, {"#instant_hints_count", K::Sets},
    {"##fullscreen_mode", K::SetsAndReads}, {"##hardware_cursor", K::SetsAndReads},
    {"##music_volume", K::SetsAndReads}, {"##cutscene_music_volume", K::SetsAndReads},
    {"##sound_volume", K::SetsAndReads}, {"##voice_volume", K::SetsAndReads},
    {"##fixed_aspect_ratio", K::SetsAndReads}, {"##hd_graphic", K::SetsAndReads},
    {"##music_fade_off", K::SetsAndReads}, {"##inventory_index", K::Sets},
    {"##profile_index", K::SetsAndReads},
    {"##transition_scene", K::Reads}, {"##paused", K::Reads}, {"##save_disabled", K::Reads},
    {"##show_hint", K::Reads}, {"##check_location_name", K::Reads}, {"##pointer_take", K::Reads},
    {"##pointers_disabled", K::Reads}, {"##pre_scene_list", K::Reads}, {"##overclick_limit", K::Reads},
    {"##unique_dummy", K::Reads}, {"#force_inventory", K::Reads}, {"#e_override_inventory_anim", K::Reads},
    {"#SAVE_VERSION", K::Reads},
    // Any scene's variables.
    {"#scene", K::Sets}, {"#@", K::Sets}, {"#$", K::Sets}, {"#effect_id", K::Sets}, {"#effect_element", K::Sets},
    {"#e_content_loading_percentage", K::Sets}, {"#tooltip_plane_w", K::Sets}, {"#tooltip_plane_h", K::Sets},
    {"#zz_task", K::Sets}, {"#ho_task", K::Sets}, {"#dia_task", K::Sets}, {"#ho_found_object", K::Sets},
    {"#this_item", K::Sets},
    {"#CAMERA_X", K::SetsAndReads}, {"#CAMERA_Y", K::SetsAndReads}, {"#CAMERA_SCALE", K::SetsAndReads},
    {"#singleplay", K::SetsAndReads},
    {"#no_hud", K::Reads}, {"#no_inventory", K::Reads}, {"#no_pointer", K::Reads}, {"#layer", K::Reads},
    {"#open_time", K::Reads}, {"#close_time", K::Reads}, {"#lock_on_open", K::Reads}, {"#non_blocking", K::Reads},
    {"#runtime_loading", K::Reads}, {"#background_music", K::Reads}, {"#background_music_random_seek", K::Reads},
    {"#background_fade", K::Reads}, {"#e_background_r", K::Reads}, {"#e_background_g", K::Reads},
    {"#e_background_b", K::Reads}, {"#e_background_a", K::Reads}, {"#zoom_scale", K::Reads},
    {"#zoom_alpha", K::Reads}, {"#e_zz_camera_scale", K::Reads}, {"#e_zz_camera_zoom", K::Reads},
    {"#e_zz_zoom_enabled", K::Reads}, {"#scene_transition", K::Reads}, {"#e_block_autoclose", K::Reads},
    {"#e_fade_to_scene", K::Reads}, {"#e_cutscene_skipped", K::Reads}, {"#transition_scene_time", K::Reads},
    {"#e_forced_pointer", K::Reads}, {"#no_hud_input", K::Reads}, {"#block_inventory_item_input", K::Reads},
    {"#disable_inventory", K::Reads}, {"#has_overclick", K::Reads}, {"#e_music_factor", K::Reads},
    {"#voice_affect_music", K::Reads}, {"#serialize", K::Reads}, {"#skip_started", K::Reads},
    {"#skip_enabled", K::Reads}, {"#is_forced_to_hint_scene", K::Reads}, {"#e_is_panning", K::Reads},
    {"#_cgp_is_visited", K::Reads}, {"#_pan_index", K::Reads},
    // The hud's hint variables.
    {"#hint_element", K::Sets}, {"#hint_element_2", K::Sets}, {"#hint_element_item", K::Sets}, {"#hint_x", K::Sets},
    {"#hint_y", K::Sets}, {"#hint_scene", K::Sets}, {"#hint_scene2", K::Sets}, {"#hint_glitter_element", K::Sets},
    {"#hint_glitter_x", K::Sets}, {"#hint_glitter_y", K::Sets},
    {"#hint_shown", K::SetsAndReads}, {"#hint_for_glitter", K::SetsAndReads},
    // A search scene's variables.
    {"#DEBUG_MODE", K::Sets}, {"#NUM_OBJECTS", K::Sets}, {"#TOTAL_ITERATIONS", K::Sets}, {"#total_ho_items", K::Sets},
    {"#ho_is_riddle", K::Reads}, {"#reward", K::Reads}, {"#ho_forced_object_*", K::Reads},
    {"#ho_ignore_object_*", K::Reads}, {"#ho_num_forced_interactive_items", K::Reads},
    {"#ho_iterations_delay", K::Reads}, {"#ho_next_slot_delay", K::Reads}, {"#sil_refresh_after", K::Reads},
    {"#ho_is_siluete", K::Reads}, {"#e_ho_disable_items", K::Reads}, {"#e_block_ho_inventory_render", K::Reads},
    {"#e_override_ho_pick", K::Reads}, {"#e_sil_inventory_counter_x", K::Reads},
    {"#e_sil_inventory_counter_y", K::Reads}, {"#e_ho_disappear_speed", K::Reads},
    {"#e_ho_strikeout_speed", K::Reads}, {"#e_inventory_ho_x", K::Reads}, {"#e_inventory_ho_dx", K::Reads},
    {"#e_inventory_ho_dy", K::Reads}, {"#e_inventory_ho_w", K::Reads}, {"#e_inventory_ho_dw", K::Reads},
    {"#e_inventory_ho_dh", K::Reads}, {"#e_ho_siluete_distance", K::Reads},
    {"#e_ho_siluete_visible_items_count", K::Reads}, {"#e_block_iho_inventory_input", K::Reads},
    // Mini-game scenes' variables.
    {"#mg_match3Properties", K::Reads}, {"#e_ping_pong_offset", K::Reads}, {"#e_ping_pong_speed", K::Reads},
    {"#e_x_offset", K::Reads}, {"#e_y_offset", K::Reads}, {"#e_x_shadow", K::Reads}, {"#e_y_shadow", K::Reads},
    {"#e_cols_count", K::Reads}, {"#e_rows_count", K::Reads}, {"#mj_floor_shadow", K::Reads},
    {"#UNTANGLE_LOW_ANGLE", K::Reads}, {"#UNTANGLE_KEEP_STRINGS", K::Reads}, {"#UNTANGLE_STRETCH_STRINGS", K::Reads},
    {"#UNTANGLE_BLOCK_CHECK", K::Reads}, {"#zuma_enable", K::Reads}, {"#zuma_special_chance", K::Reads},
    {"#zuma_bomb_radius", K::Reads}, {"#zuma_slow_duration", K::Reads}, {"#zuma_bomb_chanse", K::Reads},
    {"#zuma_slow_chanse", K::Reads}, {"#zuma_start_speed", K::Reads}, {"#zuma_normal_speed_after", K::Reads},
    {"#zuma_normal_speed", K::Reads}, {"#zuma_backward_speed", K::Reads}, {"#zuma_bullet_speed", K::Reads},
    {"#zuma_balls_rotate", K::Reads}, {"#zuma_special_particle", K::Reads}, {"#zuma_destroying_particle", K::Reads},
    {"#zuma_bomb_particle", K::Reads}, {"#zuma_barrier_particle", K::Reads}, {"#zuma_slow_particle", K::Reads},
    {"#zuma_main_points", K::Reads}, {"#zuma_barriers", K::Reads}, {"#click_ignore_region", K::Reads},
    {"#_bullet_speed", K::Reads}, {"#_drop_speed", K::Reads}, {"#_sticky_ceiling", K::Reads},
    {"#_new_bubbles_after", K::Reads}, {"#e_start_with_random_rows", K::Reads}, {"#e_special_chance", K::Reads},
    {"#e_special_row", K::Reads}, {"#e_special", K::Reads}, {"#_combination", K::Reads}, {"#_table", K::Reads},
    {"#_destroying_element", K::Reads}, {"#_minimum_rows", K::Reads}, {"#bubbleshooter_enable", K::Reads},
    {"#bubbleshooter_gun_enable", K::Reads}, {"#e_speed", K::Reads}, {"#e_paused", K::Reads},
    {"#e_vertical_offset", K::Reads}, {"#e_horizontal_offset", K::Reads}, {"#e_split_num", K::Reads},
    {"#e_top_limit", K::Reads}, {"#e_bottom_limit", K::Reads}, {"#e_limit_guide_steps", K::Reads},
    {"#e_limit_guide_imgs", K::Reads},
    {"#e_mahjong_private_saved", K::Sets}, {"#e_mj_hint", K::Sets}, {"#e_mj_hint_x1", K::Sets},
    {"#e_mj_hint_y1", K::Sets}, {"#e_mj_hint_x2", K::Sets}, {"#e_mj_hint_y2", K::Sets}, {"#e_sg_chapter_current_page", K::Sets},
    {"#e_sg_chapter_total_pages", K::Sets},
    {"#e_m3_return", K::SetsAndReads},
    // Signals the engine raises.
    {"enter", K::Signal}, {"entered", K::Signal}, {"leaving", K::Signal}, {"leave", K::Signal}, {"open", K::Signal},
    {"opened", K::Signal}, {"close", K::Signal}, {"closed", K::Signal}, {"always", K::Signal}, {"idle", K::Signal},
    {"waiting", K::Signal}, {"content_loaded", K::Signal}, {"dummy_click", K::Signal}, {"mouse_wheel_up", K::Signal},
    {"mouse_wheel_down", K::Signal}, {"profile_loaded", K::Signal}, {"corrupted_profile", K::Signal},
    {"ho_init", K::Signal}, {"ho_finish", K::Signal},
    // Functions the engine calls when a script defines them.
    {"on_startup", K::Function}, {"on_cleanup", K::Function}, {"on_resume", K::Function}, {"on_escape", K::Function},
    {"on_dummy_click", K::Function}, {"on_invalid_use", K::Function}, {"on_generic_dummy_use", K::Function},
    {"on_generic_right_click", K::Function}, {"on_generic_click", K::Function}, {"on_unique_dummy", K::Function},
    {"on_forced_fullscreen_mode", K::Function}, {"on_corrupted_profiles_list", K::Function},
    {"on_show_bbt", K::Function}, {"msg_show", K::Function}, {"e_on_pick", K::Function},
    {"on_untake_element", K::Function}, {"on_take_inventory_item", K::Function},
    {"on_pick_inventory_item", K::Function}, {"on_picked_inventory_item", K::Function},
    {"on_inventory_scrolling", K::Function}, {"on_use_inventory", K::Function}, {"on_diary_picked", K::Function},
    {"on_hover_inventory_item", K::Function}, {"on_scroll_inventory", K::Function},
    {"on_scroll_inventory_begin", K::Function}, {"on_scroll_inventory_end", K::Function},
    {"on_inventory_slidein", K::Function}, {"on_inventory_slideout", K::Function}, {"on_click_item", K::Function},
    {"always_check", K::Function}, {"on_wallpaper_saved", K::Function}, {"on_soundtrack_saved", K::Function},
    {"callback_send_pointer_index", K::Function}, {"pre_process_move", K::Function}, {"video_finished", K::Function},
    {"text_changed", K::Function}, {"text_validated", K::Function}, {"text_refused", K::Function}, {"e_emit_started", K::Function},
    {"e_fun_fade_to_scene", K::Function}, {"ho_punishment", K::Function}, {"ho_take", K::Function},
    {"ho_placed", K::Function}, {"ho_found", K::Function}, {"ho_untake", K::Function},
    {"ho_init_iteration", K::Function}, {"ho_riddle_activated", K::Function}, {"ho_finished", K::Function},
    {"iho_finished", K::Function}, {"e_on_enable_ho_item", K::Function}, {"e_on_remove_sil_ho_item", K::Function},
    {"init_*", K::Function}, {"e_m3_on_select", K::Function}, {"e_m3_on_diselect", K::Function},
    {"e_m3_on_drag", K::Function}, {"e_m3_on_drop", K::Function}, {"e_m3_on_drop_to_border", K::Function},
    {"e_m3_on_spawn", K::Function}, {"e_m3_on_mix", K::Function}, {"e_m3_on_match", K::Function},
    {"e_m3_on_idle_reset", K::Function}, {"e_m3_on_arrow_needed", K::Function}, {"e_mahjong_reset", K::Function},
    {"e_mahjong_shuffle", K::Function}, {"e_mahjong_hint", K::Function}, {"e_mj_on_select", K::Function},
    {"e_mj_on_bad_select", K::Function}, {"e_mj_on_match_normal", K::Function},
    {"e_mj_on_match_special", K::Function}, {"e_mj_on_finish", K::Function},
    {"e_on_end_credits", K::Function}, {"e_on_text_enter", K::Function}, {"e_on_text_leave", K::Function},
    {"e_on_text_set", K::Function}, {"on_untangle_game_over", K::Function}, {"first_ball_position", K::Function},
    {"have_special", K::Function},
};

} // namespace HoEngineNamesTable

namespace {

// The table indexed once: a hash of the exact names and the few patterns in table order. A clear
// asks for every variable of every scene, so a scan of the table per name was a large share of
// a reload. The first entry in table order that matches wins, as in the table's own scan.
class EngineNameIndex {
public:
    // Walks the table once in ascending order. find relies on two results of that order: patterns_
    // ends up sorted by index, and a repeated exact name keeps its lowest index, because
    // try_emplace ignores a key already there. Filling the containers in another order would
    // quietly change which entry wins.
    EngineNameIndex() {
        const std::span<const HoEngineName> table = HoEngineNamesTable::kEngineNames;
        for (size_t i = 0; i < table.size(); ++i) {
            // The view covers a string literal, so the keys and prefixes cut from it stay valid
            // for the life of the index. Its length is measured up to the terminating null, so a
            // row must have a non-null name.
            const std::string_view name = table[i].name;
            // Only a '*' at the very end makes a pattern; anywhere else it would be an ordinary
            // character of an exact name. The star is dropped: "##txt_*", the row at index 24, is
            // stored as the prefix "##txt_" with 24. The test for empty comes first because back()
            // on an empty view is undefined.
            if (!name.empty() && name.back() == '*')
                patterns_.push_back({name.substr(0, name.size() - 1), i});
            else
                exact_.try_emplace(name, i);
        }
    }

    // Tries the exact name first, then lets a pattern replace it only if the pattern stands
    // earlier in the table. For "##txt_title" the hash has nothing, the first pattern's
    // 6-character prefix fits the 11 characters, and the result is row 24. For "##txt_" alone the
    // length test fails and the result is null. Case counts: "#CAMERA_X" is found, "#camera_x" is
    // not. The name is only read during the call, so a view of a temporary will do.
    const HoEngineName* find(std::string_view name) const {
        // kNone doubles as a rank worse than every row, so with no exact hit the loop's index test
        // cannot stop it before a pattern fits.
        size_t best = kNone;
        if (const auto it = exact_.find(name); it != exact_.end())
            best = it->second;
        for (const Pattern& pattern : patterns_) {
            // Patterns come in ascending index, so once one stands at or after the best row, the
            // rest do too. "##platform" is row 1 and the first pattern is row 24: the loop ends at
            // once, without comparing a prefix.
            if (pattern.index >= best)
                break;
            // A pattern stands for the names longer than its prefix.
            if (name.size() > pattern.prefix.size() && name.starts_with(pattern.prefix)) {
                best = pattern.index;
                // The first fitting pattern is final: every later one has a higher index and would
                // lose.
                break;
            }
        }
        // The pointer leads into the static table, so it stays valid and needs no release. kNone
        // must be caught first, since SIZE_MAX is no valid subscript.
        return best == kNone ? nullptr : &HoEngineNamesTable::kEngineNames[best];
    }

private:
    static constexpr size_t kNone = SIZE_MAX;
    // A table name that ended in '*', without the star, and its row. Overlapping patterns rank by
    // row, not by length: if "#a_*" stood above "#a_b_*", the first would take "#a_b_c" too.
    struct Pattern {
        std::string_view prefix;
        size_t index;
    };
    // Keys are views of the table's own literals; a key made from a passing string would dangle.
    std::unordered_map<std::string_view, size_t> exact_;
    std::vector<Pattern> patterns_; // in table order
};

// The one way to the index, shared by known and setsVariable. The static local is built on the
// first call, not at program start; the language makes that build happen once even if several
// threads arrive together, and afterwards the const object is only read.
const HoEngineName* findEngineName(std::string_view name) {
    static const EngineNameIndex index;
    return index.find(name);
}

} // namespace

namespace HoEngineNames {

// Gives the raw table in its written order, patterns included with their '*'. A caller that looks
// for a name by plain comparison therefore misses names covered by a pattern; known handles those.
// The span stays valid for the whole program.
std::span<const HoEngineName> all() {
    return HoEngineNamesTable::kEngineNames;
}

// The kind does not matter here: "enter", a signal, and "#no_hud", a variable only read, both
// count. The leading '#' signs are part of the name, so "no_hud" is unknown. A name covered by a
// pattern counts as well: "init_menu" fits "init_*".
bool known(std::string_view name) {
    return findEngineName(name) != nullptr;
}

// Both kinds that include setting count, so "##pointer_x" (Sets) and "##music_volume"
// (SetsAndReads) give true. "##paused" is only read and "enter" is a signal: each is found, yet
// gives false. An unlisted name gives false too, so false alone does not tell whether the name is
// known.
bool setsVariable(std::string_view name) {
    const HoEngineName* entry = findEngineName(name);
    // The null test must come first: an unlisted name has no entry whose kind could be read.
    return entry && (entry->kind == HoEngineNameKind::Sets || entry->kind == HoEngineNameKind::SetsAndReads);
}

} // namespace HoEngineNames
