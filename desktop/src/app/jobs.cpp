// The job channel, the compute and figure jobs, the warm-up and the theme switch that starts figure jobs.
#include <utility>

#include "app/app.h"
#include "app/theme.h"
#include "compute/compute.h"
#include "platform/gui.h"

// ---------------------------------------------------------------------------------------------------------------
// The channel
// ---------------------------------------------------------------------------------------------------------------

std::pair<JobSender, JobReceiver> job_channel() {
  // Both ends share one queue, which lives while either end holds it.
  auto queue = std::make_shared<app_detail::JobQueue>();
  JobSender sender;
  sender.queue_ = queue;
  JobReceiver receiver;
  receiver.queue_ = std::move(queue);
  return {std::move(sender), std::move(receiver)};
}

bool JobSender::send(JobMsg message) const {
  if (!queue_) return false;
  std::lock_guard<std::mutex> lock(queue_->mutex);
  // Once the receiver is gone, a send drops its message and answers false.
  if (queue_->receiver_gone) return false;
  queue_->messages.push_back(std::move(message));
  return true;
}

JobReceiver::~JobReceiver() {
  if (!queue_) return;
  // Pending messages are swapped out under the lock and destroyed after it is released, when
  // `dropped` leaves scope. Their destructors therefore never run while the mutex is held.
  std::deque<JobMsg> dropped;
  {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->receiver_gone = true;
    dropped.swap(queue_->messages);
  }
}

// This never waits: it gives nothing when there is no queue or no message, and otherwise the
// oldest message.
std::optional<JobMsg> JobReceiver::try_receive() {
  if (!queue_) return std::nullopt;
  std::lock_guard<std::mutex> lock(queue_->mutex);
  if (queue_->messages.empty()) return std::nullopt;
  JobMsg message = std::move(queue_->messages.front());
  queue_->messages.pop_front();
  return message;
}

// ---------------------------------------------------------------------------------------------------------------
// Compute
// ---------------------------------------------------------------------------------------------------------------

ComputeResult app_failed_result() {
  ComputeResult r;
  r.outcome = APP_FAILED_OUTCOME;
  r.message = APP_FAILED_MESSAGE;
  return r;
}

void app_start_compute(App& app, GuiContext& gui) {
  CapPage* page = app_capability_page(app);
  if (!page) return;
  // The counter is pre-incremented, so the first compute gets id 1, and each later one gets a
  // larger id than any before it.
  std::uint64_t id = ++app.request_counter;
  page->busy = true;
  // The job carries the request id, the theme and the page serial it started with, and its answer
  // is sent back with those same values.
  ComputeJob job{app.bridge, app.job_sender, page->form, page->model, gui.repainter(), id, app.dark, page->serial};
  if (!app.bridge->spawn([job = std::move(job)]() mutable { app_compute_job(std::move(job)); })) {
    // No thread, no answer: the page shows the failed result at once rather than staying busy for ever.
    page->busy = false;
    page->result = app_failed_result();
    page->figures.clear();
    ++page->figures_serial;
    page->figures_dark = app.dark;
  }
}

void app_compute_job(ComputeJob job) {
  ComputeResult result;
  std::vector<DesktopFigure> figures;
  try {
    ComputeAnswer answer = job.bridge->solve(*job.model, job.form);
    result = std::move(answer.result);
    // Figures are made only for a solved result. An unsolved one is sent with an empty figure
    // list.
    if (result.solved) figures = job.bridge->figures(job.model->model, answer.request_text, job.dark, APP_FIGURE_SCALE);
  } catch (...) {
    // A panic of the engine or the figures is a program defect: the user sees the failed result, no figures.
    result = app_failed_result();
    figures.clear();
  }
  // The send's answer is ignored, so a closed receiver drops the result. A repaint is requested
  // either way.
  job.sender.send(JobComputed{std::move(result), std::move(figures), job.request_id, job.dark, job.page_serial});
  job.repainter.request();
}

void app_refigure_job(RefigureJob job) {
  for (DesktopFigure& figure : job.figures) {
    std::optional<FigureImage> image = job.bridge->render_figure(figure.svg, job.dark, APP_FIGURE_SCALE);
    // A figure whose rendering fails keeps its place with a null image, so the list keeps its
    // length and order.
    figure.image = image ? std::make_shared<const FigureImage>(std::move(*image)) : nullptr;
  }
  job.sender.send(JobRefigured{std::move(job.figures), job.request_id, job.dark, job.page_serial, job.figures_serial});
  job.repainter.request();
}

void app_warm_up(const AppBridge& bridge) {
  if (bridge.warm_up) bridge.warm_up();
}

void app_switch_theme(App& app, GuiContext& gui) {
  app.dark = !app.dark;
  theme_apply(gui, app.dark);
  CapPage* page = app_capability_page(app);
  // There is nothing to redraw without a capability page, without figures, or when the figures
  // already use the new palette.
  if (!page || page->figures.empty() || page->figures_dark == app.dark) return;
  RefigureJob job{app.bridge,          app.job_sender, {},           gui.repainter(),
                  app.request_counter, app.dark,       page->serial, page->figures_serial};
  job.figures.reserve(page->figures.size());
  for (const FigureTexture& f : page->figures) job.figures.push_back(f.figure);
  // A thread that cannot start leaves the figures in the old palette until the next compute.
  app.bridge->spawn([job = std::move(job)]() mutable { app_refigure_job(std::move(job)); });
}
