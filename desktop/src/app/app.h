// The application the window shows: the `App` record (the whole state of the window), its start-up from the
// command line's window options, the compute and figure jobs that run off the UI thread and answer over the job
// channel, opening capabilities and applying the answers to questions, the per-frame update and the figures'
// textures.
//
// Everything here runs on the UI thread except the job bodies, which own copies of what they read and meet the UI
// thread only through the job channel and the GUI context's repaint requests.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/bridge.h"
#include "compute/compute.h"
#include "data/data.h"
#include "model/registry.h"
#include "platform/window.h"
#include "search/search.h"

// The window options of the command line, each present only when its option was followed by another argument:
// `open` names a capability as "model/capability", `theme` is "dark" or "light", `ask` is a question. Values that
// name nothing the program knows are ignored when the application starts.
struct AppOptions {
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
  bool operator==(const AppOptions&) const = default;
};

// ---------------------------------------------------------------------------------------------------------------
// The job channel
// ---------------------------------------------------------------------------------------------------------------

// A compute's answer. `page_serial` names the page whose request it answers.
struct JobComputed {
  ComputeResult result;
  std::vector<DesktopFigure> figures;  // empty unless the result is solved
  std::uint64_t request_id = 0;
  bool dark = false;  // the palette the figures were drawn in
  std::uint64_t page_serial = 0;
};

// A page's figures drawn again in another palette. `figures_serial` names the figures it redrew.
struct JobRefigured {
  std::vector<DesktopFigure> figures;
  std::uint64_t request_id = 0;
  bool dark = false;
  std::uint64_t page_serial = 0;
  std::uint64_t figures_serial = 0;
};

using JobMsg = std::variant<JobComputed, JobRefigured>;

namespace app_detail {
struct JobQueue {
  std::mutex mutex;
  std::deque<JobMsg> messages;
  bool receiver_gone = false;
};
}  // namespace app_detail

// The sending end of the job channel: copied into every job, usable from any thread.
class JobSender {
 public:
  // Queues the message; false (the message dropped) when the receiving end is gone.
  bool send(JobMsg message) const;

 private:
  friend std::pair<JobSender, class JobReceiver> job_channel();
  std::shared_ptr<app_detail::JobQueue> queue_;
};

// The receiving end, held by the App; when it goes, later messages are dropped on sending.
class JobReceiver {
 public:
  JobReceiver() = default;
  JobReceiver(JobReceiver&&) = default;
  JobReceiver& operator=(JobReceiver&&) = default;
  ~JobReceiver();
  // The oldest waiting message, without blocking; none when the channel is empty.
  std::optional<JobMsg> try_receive();

 private:
  friend std::pair<JobSender, JobReceiver> job_channel();
  std::shared_ptr<app_detail::JobQueue> queue_;
};

// An unbounded channel: many senders, one receiver.
std::pair<JobSender, JobReceiver> job_channel();

// ---------------------------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------------------------

// A figure of the shown result with its texture; an empty texture when the figure has no image.
struct FigureTexture {
  GuiTexture texture;
  DesktopFigure figure;
};

// One open capability page; built only by app_open_capability.
struct CapPage {
  std::string key;
  std::string title;
  std::string topic;
  CapForm form;
  std::vector<FigureTexture> figures;
  std::optional<ComputeResult> result;
  const ModelEntry* model = nullptr;
  const CapData* cap_data = nullptr;
  bool figures_dark = false;
  bool busy = false;
  // Which opening of a page this is: a job answers the page it was started for and no other.
  std::uint64_t serial = 0;
  // Raised with every accepted compute result: a redraw answers the figures it was asked for and no later ones.
  std::uint64_t figures_serial = 0;
};

struct PageHome {
  bool operator==(const PageHome&) const = default;
};
struct PageOverview {
  std::string_view model_id;
  bool operator==(const PageOverview&) const = default;
};
using Page = std::variant<PageHome, PageOverview, std::unique_ptr<CapPage>>;

// A capability of a model: the model id (the installed model's static text) and the key.
using CapRef = std::pair<std::string_view, std::string>;

// The whole state of the window, used on the UI thread only.
class App final : public GuiApp {
 public:
  App(std::shared_ptr<const AppBridge> bridge, JobSender sender, JobReceiver receiver);
  void update(GuiContext& gui) override;

  Page page = PageHome{};
  JobSender job_sender;
  JobReceiver job_receiver;
  std::string search_text;
  std::string ask_text;
  std::optional<AskReading> ask_reading;
  std::optional<AskMiss> ask_miss;
  std::optional<std::string> focus_input;  // one-shot: the input whose field takes the focus next frame
  std::optional<CapRef> applied_request;   // the capability the current reading was last applied to
  std::optional<CapRef> last_opened;       // one-shot: for the model tree to reveal
  std::uint64_t selected_hit = 0;
  std::uint64_t request_counter = 0;
  bool dark = true;
  bool focus_search = false;  // one-shot
  bool about_open = false;
  bool page_changed = false;  // one-shot: scroll the central panel back to the top

  std::shared_ptr<const AppBridge> bridge;
  std::uint64_t pages_opened = 0;  // the serial of the last opened capability page

  // The panels' memory between frames.
  float side_width = 330;
  float top_height = 0;  // measured from the top bar's content; 0 before the first frame
  float about_fade = 0;  // 0 hidden .. 1 fully shown
};

// The open capability page, or nullptr.
CapPage* app_capability_page(App& app);

// ---------------------------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------------------------

// Builds the application for a window that has just opened: fonts, theme, job channel, warm-up thread, then the
// `ask` option or, failing that, the `open` option.
std::unique_ptr<App> app_create(AppOptions options, GuiContext& gui,
                                std::shared_ptr<const AppBridge> bridge = app_default_bridge());

// The id of the model the program installs ("halvorn"), static text.
std::string_view app_installed_model_id();

// ---------------------------------------------------------------------------------------------------------------
// Jobs
// ---------------------------------------------------------------------------------------------------------------

inline constexpr std::string_view APP_FAILED_OUTCOME = "INTERNAL_ERROR";
inline constexpr std::string_view APP_FAILED_MESSAGE = "This computation stopped unexpectedly. Try other inputs.";
// Figures are drawn at this many pixels per SVG unit.
inline constexpr float APP_FIGURE_SCALE = 2.0f;

// The result of a compute that stopped unexpectedly: only the outcome and the message set.
ComputeResult app_failed_result();

// What a compute job owns.
struct ComputeJob {
  std::shared_ptr<const AppBridge> bridge;
  JobSender sender;
  CapForm form;
  const ModelEntry* model = nullptr;
  GuiRepainter repainter;
  std::uint64_t request_id = 0;
  bool dark = false;
  std::uint64_t page_serial = 0;
};

// What a figure job owns.
struct RefigureJob {
  std::shared_ptr<const AppBridge> bridge;
  JobSender sender;
  std::vector<DesktopFigure> figures;  // texts copied, images shared
  GuiRepainter repainter;
  std::uint64_t request_id = 0;
  bool dark = false;
  std::uint64_t page_serial = 0;
  std::uint64_t figures_serial = 0;
};

// Starts a compute of the open capability page's form; nothing without one. Raises the request counter and marks
// the page busy; when the job's thread cannot start, the page gets the failed result at once.
void app_start_compute(App& app, GuiContext& gui);

// The compute thread's body: solves, draws the figures of a solved result, sends them, asks for a frame. A panic
// (or any exception) of the bridge becomes the failed result without figures.
void app_compute_job(ComputeJob job);

// The figure thread's body: draws each figure's SVG again in the job's palette, sends them, asks for a frame.
void app_refigure_job(RefigureJob job);

// The warm-up thread's body: the bridge's one-time builds.
void app_warm_up(const AppBridge& bridge);

// The theme switch: flips `dark`, applies the theme, and on a capability page whose figures are in the other
// palette starts a figure job that redraws them.
void app_switch_theme(App& app, GuiContext& gui);

// ---------------------------------------------------------------------------------------------------------------
// Opening capabilities and asking
// ---------------------------------------------------------------------------------------------------------------

// Opens a capability page of the installed model with its worked example and, with `compute`, computes it.
// Another model's id or an unknown key changes nothing.
void app_open_capability(App& app, GuiContext& gui, std::string_view model_id, std::string_view key, bool compute);

// Asks the question in `ask_text` (trimmed; a blank one asks nothing) and applies the answer.
void app_run_ask(App& app, GuiContext& gui);

// Opens a capability and fills its form from the current reading; computes when the answer allows, else points
// `focus_input` at the input that still needs a value.
void app_open_with_request(App& app, GuiContext& gui, std::string_view model_id, std::string_view key);

// ---------------------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------------------

// Panel sizes, in points.
inline constexpr float APP_TOP_MIN_HEIGHT = 20;
inline constexpr float APP_SIDE_WIDTH = 330;
inline constexpr float APP_SIDE_MIN_WIDTH = 250;
inline constexpr float APP_SIDE_MAX_WIDTH = 560;
inline constexpr float APP_ABOUT_WIDTH = 420;
// How wide the grab area of the side panel's edge is, inside the panel.
inline constexpr float APP_SIDE_GRAB = 6;
// How long the About window takes to fade in or out, in seconds.
inline constexpr float APP_ABOUT_FADE_SECONDS = 0.1f;

// One frame: takes in the finished jobs' messages, handles Ctrl+K, Ctrl+Enter and Enter, lays out the top, side
// and central panels and the About window.
void app_update(App& app, GuiContext& gui);

// Takes in the job messages waiting in the channel (the first step of app_update).
void app_drain_jobs(App& app, GuiContext& gui);

// ---------------------------------------------------------------------------------------------------------------
// Figure textures
// ---------------------------------------------------------------------------------------------------------------

// The figures as textures named "fig-{slug}", in order; a figure without an image gets no texture.
std::vector<FigureTexture> app_upload_figures(GuiContext& gui, std::vector<DesktopFigure> figures);

// The pixels a texture is made from: the toolkit's GL backend blends straight alpha, so only a fully transparent
// pixel changes (to four zero bytes); every other pixel stays as it is.
std::vector<std::uint8_t> app_texture_pixels(std::span<const std::uint8_t> rgba);
// Whether app_texture_pixels would answer `rgba` unchanged: no fully transparent pixel has any colour.
bool app_texture_pixels_unchanged(std::span<const std::uint8_t> rgba);
