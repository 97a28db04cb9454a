// The display's start-up, handles, output configuration, dynamic settings,
// colour tables and beeps.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "utils/tracelog/tracelog.h"

namespace {

using zuk::sim::hmi_channel;
using zuk::sim::hmi_state;

constexpr std::uint32_t kKnownSubChannels = HMI_CH_DISPLAY | HMI_CH_KEYBOARD | HMI_CH_TOUCH | HMI_CH_WINDOW;

// Rows are rounded up to whole bytes, so a 1-bit row of 131 pixels takes (131 + 7) / 8 = 17 bytes;
// 128 x 64 at 1 bit gives 16 * 64 = 1024.
std::size_t mode_bytes(int w, int h, int bpp) {
  return static_cast<std::size_t>((w * bpp + 7) / 8) * static_cast<std::size_t>(h);
}

// Memory for every mode of the screen: the customer screens of some models
// declare fewer rows than their modes have.
std::size_t screen_bytes(const screen_ist& screen) {
  // The declared maximum is only a lower bound that the modes can raise. With room for the largest
  // mode, hmiGraphicBppSet can change modes without reallocating.
  std::size_t bytes = mode_bytes(screen.maxw, screen.maxh, screen.maxbpp);
  for (const mode_ist* mode : screen.pmode)
    if (mode != nullptr) bytes = std::max(bytes, mode_bytes(mode->w, mode->h, mode->bpp));
  return bytes;
}

// Empties just the queues whose bits are set, so closing a keyboard handle leaves another handle's
// touches alone. Keys go through empty_keys, which also records the time, so that a key pressed
// earlier but handed on late can be recognised.
void clear_queues(hmi_channel& ch, std::uint32_t sub_channels) {
  if (sub_channels & HMI_CH_TOUCH) ch.touches.clear();
  if (sub_channels & HMI_CH_KEYBOARD) ch.empty_keys();
}

template <typename Enum>
struct BeepRow {
  std::uint32_t value;
  Enum beep;
};

constexpr BeepRow<beep_len> kBeepLengths[] = {
    {HMI_BEEP_CLICK, BEEP_CLICK}, {HMI_BEEP_SHORT, BEEP_SHORT}, {HMI_BEEP_LONG, BEEP_LONG}};
constexpr BeepRow<beep_freq> kBeepTones[] = {
    {HMI_BEEP_LOW, BEEP_LOW}, {HMI_BEEP_MIDTONE, BEEP_MEDIUM}, {HMI_BEEP_HIGH, BEEP_HIGH}};

// The reference to an array lets the compiler deduce the enum and the row count. The result points
// into the constant table, or is null for a value with no row.
template <typename Enum, std::size_t N>
const BeepRow<Enum>* beep_row(const BeepRow<Enum> (&rows)[N], std::uint32_t value) {
  for (const auto& row : rows)
    if (row.value == value) return &row;
  return nullptr;
}

}  // namespace

// Closes all handles, looks up the terminal for etl.model, then gives each channel its first mode,
// zeroed memory, a canvas and a graphic context. Contrast and backlight are not set here; they
// keep what HmiState::reset or a later write gave them.
int init_hmi() {
  auto& state = hmi_state();
  state.handle_info.fill(zuk::sim::hmi_handle{});
  TRACE(MAIN_APP, "model taken as %d", etl.model);
  const term_ist* term = model2pterm(etl.model);
  if (term == nullptr) return -1;

  etl.pterm_cur = term;
  state.resolution = {static_cast<std::uint32_t>(term->pscreen[0]->touchmaxx),
                      static_cast<std::uint32_t>(term->pscreen[0]->touchmaxy)};
  for (std::size_t s = 0; s < zuk::sim::kHmiChannels; ++s) {
    const screen_ist& screen = *term->pscreen[s];
    mode_ist* mode = screen.pmode[0];
    etl.pscreen_cur[s] = &screen;
    etl.pmode_cur[s] = mode;
    etl.dsf[s] = screen.dsf;

    hmi_channel& ch = state.channels[s];
    try {
      // This has to come before the canvas is built, because assign may move the buffer and the
      // canvas keeps a raw pointer into it.
      ch.memory.assign(screen_bytes(screen), 0);
    } catch (const std::bad_alloc&) {
      return -1;
    }
    ch.canvas = Canvas{static_cast<Dimen>(mode->w), static_cast<Dimen>(mode->h),
                       static_cast<std::int16_t>(mode->maxcolor), static_cast<std::uint16_t>(mode->bpp),
                       ch.memory.data()};
    ch.gc = GC{};
    ch.gc.foreground = 1;
    ch.gc.textMode = TextModeImage;
    // The two pointers below refer to members of this same channel object, so a channel copied
    // elsewhere would still point at the original's canvas and context.
    ch.config.wwidth = static_cast<std::uint32_t>(mode->w);
    ch.config.wheight = static_cast<std::uint32_t>(mode->h);
    ch.config.wcanvas = &ch.canvas;
    ch.config.wgraphicContext = &ch.gc;
  }
  return 0;
}

// Goes through current_canvas, so a canvas installed with hmiOutputConfigWrite is the one shown,
// not the built-in memory. The range is checked while the number is still signed, since a negative
// one would become a huge index after the cast.
std::uint8_t* get_current_bm(int chanId) {
  if (chanId < 0 || chanId >= static_cast<int>(zuk::sim::kHmiChannels)) return nullptr;
  hmi_channel& ch = hmi_state().channels[static_cast<std::size_t>(chanId)];
  return zuk::sim::current_canvas(ch)->bm;
}

int get_backlight(int chanId) {
  if (chanId < 0 || chanId >= static_cast<int>(zuk::sim::kHmiChannels)) return 0;
  return static_cast<int>(hmi_state().channels[static_cast<std::size_t>(chanId)].config.backlight);
}

// Opens a handle for some sub-channels of channel 0. The arguments are checked first, then the
// terminal's devices, then the name, then conflicts; *phandle is written only on success.
std::int16_t hmiOpenShared(const char* channelName, std::uint32_t* phandle, std::uint32_t subChannels,
                           hmiWndPosition_t*) {
  if (channelName == nullptr || phandle == nullptr || (subChannels & kKnownSubChannels) == 0)
    return ERR_INVALID_PARAMETER;
  const term_ist* term = etl.pterm_cur;
  if ((subChannels & HMI_CH_KEYBOARD) && (term == nullptr || !term->haskeypad)) return HMI_ERR_DEVICE_INCOMPATIBLE;
  if ((subChannels & HMI_CH_TOUCH) && (term == nullptr || !term->hastouchscreen)) return HMI_ERR_DEVICE_INCOMPATIBLE;
  if (subChannels & HMI_CH_WINDOW) return ERR_SYS_RESOURCE_PB;
  const std::string_view name(channelName);
  if (name != "MERCHANT" && name != "STDIO" && name != "DEFAULT") return ERR_UNKNOWN_CHANNEL;

  auto& state = hmi_state();
  // Several handles may be open together as long as their sub-channels do not overlap: one can
  // hold the display and another the keyboard, but a second one asking for the display gets
  // ERR_CONFLICT.
  for (const auto& h : state.handle_info)
    if (h.open && h.chanId == 0 && (h.subChannels & subChannels) != 0) return ERR_CONFLICT;
  for (std::uint32_t i = 0; i < HMI_HANDLE_COUNT; ++i) {
    auto& h = state.handle_info[i];
    if (h.open) continue;
    // The lowest free slot is taken, and its index becomes the handle given to the caller.
    h = zuk::sim::hmi_handle{1, zuk::sim::NoReq, 0, subChannels};
    // Input queued before the opening is dropped, so the new holder starts with empty queues.
    clear_queues(state.channels[0], subChannels);
    *phandle = i;
    return 0;
  }
  return ERR_INTERNAL;
}

// Asks for the display plus whichever input devices the terminal has, so the device checks in
// hmiOpenShared cannot refuse it. Being a request for the display, it conflicts with any open
// handle that already holds it.
std::int16_t hmiOpen(const char* channelName, std::uint32_t* phandle) {
  std::uint32_t sub = HMI_CH_DISPLAY;
  if (const term_ist* term = etl.pterm_cur; term != nullptr) {
    if (term->haskeypad) sub |= HMI_CH_KEYBOARD;
    if (term->hastouchscreen) sub |= HMI_CH_TOUCH;
  }
  return hmiOpenShared(channelName, phandle, sub, nullptr);
}

std::int16_t hmiClose(std::uint32_t handle) {
  zuk::sim::hmi_handle* h = zuk::sim::open_handle(handle);
  if (h == nullptr) return ERR_INVALID_HANDLE;
  // The queues must be emptied before the record is reset: the reset sets chanId to -1 and clears
  // subChannels, both of which are needed here.
  clear_queues(hmi_state().channels[static_cast<std::size_t>(h->chanId)], h->subChannels);
  *h = zuk::sim::hmi_handle{};
  return 0;
}

// Hands out a plain copy of the settings, but its canvas and context pointers still lead to the
// live objects the channel draws with.
std::int16_t hmiOutputConfigRead(std::uint32_t handle, hmiOutputConfig_t* config) {
  if (config == nullptr) return ERR_SYS_RESOURCE_PB;
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  *config = ch->config;
  return 0;
}

// Applies only the settings flagged in fields. The null checks come before the first change, so a
// refused call leaves the channel as it was.
std::int16_t hmiOutputConfigWrite(std::uint32_t handle, hmiOutputConfig_t* config) {
  if (config == nullptr) return ERR_INVALID_PARAMETER;
  hmi_channel* ch = nullptr;
  if (const std::int16_t rc = zuk::sim::display_channel(handle, ch); rc != 0) return rc;
  // A null canvas or context would leave the channel nothing to draw on.
  if (((config->fields & HMI_OUTPUT_CONFIG_CANVAS) && config->wcanvas == nullptr) ||
      ((config->fields & HMI_OUTPUT_CONFIG_GC) && config->wgraphicContext == nullptr))
    return ERR_INVALID_PARAMETER;

  bool repaint = false;
  if (config->fields & HMI_OUTPUT_CONFIG_CANVAS) {
    // The pointer value 1 is a marker for the built-in canvas, and likewise for the context below;
    // it is compared as a number and never dereferenced. Any other pointer is stored as it is, so
    // the caller's object must live as long as the channel uses it.
    Canvas* canvas = reinterpret_cast<std::uintptr_t>(config->wcanvas) == 1 ? &ch->canvas : config->wcanvas;
    if (canvas != ch->config.wcanvas) {
      ch->config.wcanvas = canvas;
      repaint = true;
    }
  }
  if (config->fields & HMI_OUTPUT_CONFIG_GC) {
    ch->config.wgraphicContext =
        reinterpret_cast<std::uintptr_t>(config->wgraphicContext) == 1 ? &ch->gc : config->wgraphicContext;
  }
  if ((config->fields & HMI_OUTPUT_CONFIG_BACKLIGHT) && config->backlight != ch->config.backlight) {
    ch->config.backlight = config->backlight;
    // The table receives the darkness, 100 minus the level. A graduated backlight at 30 gives 70;
    // one that is not graduated turns 49 into level 0 and darkness 100, and 50 into level 100 and
    // darkness 0. Values above 100 count as 100.
    const int given = static_cast<int>(std::min<std::uint32_t>(config->backlight, 100));
    const bool graduated = etl.pterm_cur != nullptr && etl.pterm_cur->backlight_graduated;
    const int level = graduated ? given : (given < 50 ? 0 : 100);
    init_dark_color_table(100 - level);
    repaint = true;
  }
  // A new canvas and a new backlight share one repaint. The channel number is the distance of ch
  // from the start of the channel array.
  if (repaint) update_window(static_cast<int>(ch - hmi_state().channels.data()));
  return 0;
}

std::int16_t hmiGraphicLutGet(std::uint32_t handle, hmiLutType_t type, hmiLutGet_t* lut_get_ptr) {
  if (handle > 1) return ERR_INVALID_HANDLE;
  if (lut_get_ptr == nullptr) return ERR_SYS_RESOURCE_PB;
  const screen_ist* screen = etl.pscreen_cur[handle];
  if (screen == nullptr) return HMI_ERR_DEVICE_TYPE;
  // The first mode in table order with the wanted type wins; unused mode slots are null and
  // skipped.
  for (const mode_ist* mode : screen->pmode) {
    if (mode != nullptr && mode->plut->type == type) {
      *lut_get_ptr = *mode->plut;
      return 0;
    }
  }
  return HMI_ERR_DEVICE_TYPE;
}

// Answers a single request, a read of the touch resolution, and the length must match the
// structure exactly. The bytes are copied, so pBuffer needs no particular alignment.
std::int16_t hmiCfgAccess(std::uint8_t mode, hmiDynamicConfig_t type, std::uint16_t length, void* pBuffer) {
  if (mode != 0 || type != HMI_TOUCH_1_RESOLUTION || length != sizeof(hmiDynamicConfigResolution) ||
      pBuffer == nullptr)
    return ERR_INVALID_PARAMETER;
  std::memcpy(pBuffer, &hmi_state().resolution, sizeof(hmiDynamicConfigResolution));
  return 0;
}

// Both values must be found in their tables before anything sounds. Only a result of 1 from
// sim_beep counts as success.
std::int16_t hmiBeep(std::uint32_t handle, std::uint32_t length, std::uint32_t type) {
  if (zuk::sim::open_handle(handle) == nullptr) return ERR_INVALID_HANDLE;
  const auto* len = beep_row(kBeepLengths, length);
  const auto* tone = beep_row(kBeepTones, type);
  if (len == nullptr || tone == nullptr) return ERR_SYS_RESOURCE_PB;
  return sim_beep(tone->beep, len->beep) == 1 ? 0 : ERR_SYS_RESOURCE_PB;
}

// Accepts every value and changes nothing, so callers always see success.
std::int16_t hmiSoundVolume(std::uint32_t, std::uint32_t) { return 0; }
