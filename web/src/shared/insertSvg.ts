// Puts a drawing the core made into the page. The page's content policy allows only its
// own style sheets (even a parsed, never-inserted <style> is reported), so the drawing's
// embedded style block is taken out before parsing; chart.css carries the same rules.
const EMBEDDED_STYLE = /<style>[^<]*<\/style>/g;

export function insertSvg(container: HTMLElement, svgText: string): void {
  const parsed = new DOMParser().parseFromString(svgText.replace(EMBEDDED_STYLE, ''), 'image/svg+xml');
  const root = parsed.documentElement;
  container.replaceChildren(...(root.nodeName === 'svg' ? [document.importNode(root, true)] : []));
}
