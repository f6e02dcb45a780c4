// A solved request's figures from the engine, each rasterised.
#include "boundary/engine_json.h"
#include "compute/compute.h"
#include "json.h"
#include "pack/pack.h"

std::vector<DesktopFigure> compute_figures(const Model& (*model)(), std::string_view request_text, bool dark,
                                           float scale) {
  // figures_json works from the request text alone, so the caller must pass the same text
  // compute_solve sent for this result; its answer is expected to be a JSON array of objects with
  // slug, title, caption and svg texts.
  std::string text = figures_json(model(), request_text);
  JsonParsed parsed = json_parse(text);
  std::vector<DesktopFigure> figures;
  // Text that does not parse, or parses to anything but an array, gives an empty list.
  if (!parsed.ok() || !parsed.value->is_array()) return figures;
  for (const Json& element : parsed.value->items()) {
    DesktopFigure figure;
    figure.slug = std::string(json_text(element, "slug"));
    figure.title = std::string(json_text(element, "title"));
    figure.caption = std::string(json_text(element, "caption"));
    figure.svg = std::string(json_text(element, "svg"));
    // A figure that cannot be parsed or drawn is still kept, with a null image, so the list keeps
    // the engine's count and order.
    if (std::optional<FigureImage> image = compute_render_figure(figure.svg, dark, scale))
      figure.image = std::make_shared<const FigureImage>(std::move(*image));
    figures.push_back(std::move(figure));
  }
  return figures;
}
