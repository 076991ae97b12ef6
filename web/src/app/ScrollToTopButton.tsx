// Shown while the element scrolled last (any inner area, or the page) is more than
// 100 px down. A click scrolls the chart modal alone when it is open; otherwise the
// remembered element, the main area and the window, each tried in turn.
import { useEffect, useRef, useState, type RefObject } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { SCROLL_TO_TOP_LAYER } from '../ui/modalStack';

const THRESHOLD = 100;

function scrolledElement(target: EventTarget | null): Element | null {
  if (target === document || target === window) return document.scrollingElement ?? document.documentElement;
  return target instanceof Element ? target : null;
}

export function ScrollToTopButton({ mainArea }: { mainArea: RefObject<HTMLElement | null> }) {
  const { t } = useI18n();
  const [visible, setVisible] = useState(false);
  const lastScrolled = useRef<Element | null>(null);

  useEffect(() => {
    // Capture phase: scroll events of inner areas do not bubble.
    const onScroll = (event: Event) => {
      const element = scrolledElement(event.target);
      if (!element) return;
      if (element.scrollTop > THRESHOLD) {
        lastScrolled.current = element;
        setVisible(true);
      } else {
        setVisible(false);
      }
    };
    document.addEventListener('scroll', onScroll, { capture: true, passive: true });
    return () => document.removeEventListener('scroll', onScroll, { capture: true });
  }, []);

  const scrollToTop = () => {
    const chartPanel = document.querySelector('[data-modal="chart"] .modal-panel');
    if (chartPanel) {
      chartPanel.scrollTo({ top: 0, behavior: 'smooth' });
      return;
    }
    const attempts = [
      () => lastScrolled.current?.scrollTo({ top: 0, behavior: 'smooth' }),
      () => mainArea.current?.scrollTo({ top: 0, behavior: 'smooth' }),
      () => window.scrollTo({ top: 0, behavior: 'smooth' }),
    ];
    for (const attempt of attempts) {
      try {
        attempt();
      } catch {
        // the next one may still work
      }
    }
  };

  if (!visible) return null;
  return (
    <button
      type="button"
      className="scroll-to-top"
      style={{ zIndex: SCROLL_TO_TOP_LAYER }}
      title={t('scrollToTop')}
      aria-label={t('scrollToTop')}
      onClick={scrollToTop}>
      <img src="/logo.png" alt="Orbisk Logo" />
      <span className="scroll-to-top-arrow" aria-hidden="true">
        ↑
      </span>
      <span className="pulse-dot" />
    </button>
  );
}
