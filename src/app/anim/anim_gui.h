#pragma once
// Animated blocks in the journal, drawn with the toolkit. Drawing code only.
#include "app/anim/anim_kept.h"
#include "app/gui/gui_frame.h"
#include "app/model/entry.h"

namespace orlune {

// Width of one box-drawing cell: sixteen "─" laid out, divided by 16.
float anim_cell_w(const GuiFonts& fonts, float font_size);

// One frame of a playing block at the cursor. True while it plays and is in
// sight, that is while it needs the next frame.
bool draw_anim_block(const ClientApp& app, const GuiFonts& fonts, const AnimEntry& entry, AnimKept& kept, double now);
// The block at rest.
void draw_anim_final(const ClientApp& app, const GuiFonts& fonts, const proto::AnimSpec& spec, AnimKept& kept);

// A journal entry holding a block: playing or at rest as its time says, with
// one accessibility node for its whole text. True when it needs another frame.
// `kept` is what the journal keeps for this entry between frames.
bool draw_anim_entry(const ClientApp& app, GuiFrame& gui, const AnimEntry& entry, AnimKept& kept, double now);

}  // namespace orlune
