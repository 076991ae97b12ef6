// The one modal frame: centred over a dimmed, blurred backdrop, stacked by the modal
// order, with an optional enlarge toggle (96% of the window) and a close control.
import { useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { modalLayer, type ModalId } from './modalStack';
import { useI18n } from '../i18n/I18nContext';
import { EnlargeIcon, ShrinkIcon } from './icons';
import { useFocusKept } from './useFocusKept';

interface ModalProps {
  id: ModalId;
  title: ReactNode;
  subtitle?: ReactNode; // a line under the title (the client's name, the year)
  width: number; // px, when not enlarged
  enlargedWidth?: number; // px; without it an enlarged modal takes 96% of the window
  enlargeable?: boolean;
  closeOnBackdrop?: boolean;
  closeLabel: ReactNode;
  onClose: () => void;
  headerActions?: ReactNode; // between the enlarge toggle and the close control
  onEnlargedChange?: (enlarged: boolean) => void;
  // Runs first on Escape; answering true means Escape did its job there (the chart
  // dialog clears a focused aspect line before it closes).
  onEscape?: () => boolean;
  // No header band: the contents carry the heading (with the id `titleId`) and the close
  // control themselves (the e-mail composer's mail window has its own "×").
  bare?: { titleId: string };
  children: ReactNode;
}

const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function Modal({
  id,
  title,
  subtitle,
  width,
  enlargedWidth,
  enlargeable = false,
  closeOnBackdrop = true,
  closeLabel,
  onClose,
  headerActions,
  onEnlargedChange,
  onEscape,
  bare,
  children,
}: ModalProps) {
  const { t } = useI18n();
  const ownTitleId = useId();
  const titleId = bare?.titleId ?? ownTitleId;
  const panelRef = useRef<HTMLDivElement>(null);

  // Focus moves into the dialog when it opens (its first field, else its first control)
  // and back to where it was when it closes, in the same step as the dialog leaves the
  // page: restored later, it could take the focus from a control reached meanwhile.
  useLayoutEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const panel = panelRef.current;
    const body = panel?.querySelector<HTMLElement>('.modal-body');
    const first =
      body?.querySelector<HTMLElement>('input, select, textarea') ?? panel?.querySelector<HTMLElement>(FOCUSABLE);
    (first ?? panel)?.focus();
    return () => before?.focus();
  }, []);
  useFocusKept(panelRef);

  // Escape closes as the close control would; Tab and Shift+Tab stay inside the dialog.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.stopPropagation();
      if (!onEscape?.()) onClose();
      return;
    }
    if (event.key !== 'Tab' || !panelRef.current) return;
    const focusables = [...panelRef.current.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
      (e) => e.offsetParent !== null,
    );
    if (focusables.length === 0) return;
    const first = focusables[0],
      last = focusables[focusables.length - 1];
    const inside = panelRef.current.contains(document.activeElement);
    if (event.shiftKey && (document.activeElement === first || !inside)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (document.activeElement === last || !inside)) {
      event.preventDefault();
      first.focus();
    }
  };
  // Lives as long as the modal is open, so closing it also resets the enlarged flag.
  const [enlarged, setEnlarged] = useState(false);
  const fullWindow = enlarged && enlargedWidth === undefined;
  const panelStyle = fullWindow
    ? { width: '96vw', maxWidth: '96vw', height: '96vh', maxHeight: '96vh' }
    : { width: `${enlarged ? enlargedWidth : width}px`, maxWidth: '96vw', maxHeight: '92vh' };

  return (
    <div
      className="modal-backdrop"
      data-modal={id}
      style={{ zIndex: modalLayer(id) }}
      onKeyDown={onKeyDown}
      onMouseDown={(event) => {
        // A press on the backdrop would move the focus to the page; it stays in the dialog.
        if (event.target !== event.currentTarget) return;
        event.preventDefault();
        if (!panelRef.current?.contains(document.activeElement)) panelRef.current?.focus({ preventScroll: true });
      }}
      onClick={(event) => {
        if (closeOnBackdrop && event.target === event.currentTarget) onClose();
      }}>
      <div
        className="modal-panel"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        ref={panelRef}
        style={panelStyle}>
        {!bare && (
          <header className="modal-header">
            <div className="modal-heading">
              <h2 className="modal-title" id={titleId}>
                {title}
              </h2>
              {subtitle && <p className="modal-subtitle">{subtitle}</p>}
            </div>
            <div className="modal-header-actions">
              {enlargeable && (
                <button
                  type="button"
                  className="icon-button"
                  title={enlarged ? t('chartShrink') : t('chartEnlarge')}
                  aria-label={enlarged ? t('chartShrink') : t('chartEnlarge')}
                  onClick={() => {
                    setEnlarged(!enlarged);
                    onEnlargedChange?.(!enlarged);
                  }}>
                  {enlarged ? <ShrinkIcon /> : <EnlargeIcon />}
                </button>
              )}
              {headerActions}
              <button type="button" className="modal-close" onClick={onClose}>
                {closeLabel}
              </button>
            </div>
          </header>
        )}
        <div className="modal-body">{children}</div>
      </div>
    </div>
  );
}
