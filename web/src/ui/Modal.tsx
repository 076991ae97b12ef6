// The one modal frame: centred over a dimmed, blurred backdrop, stacked by the modal
// order, with an optional enlarge toggle (96% of the window) and a close control.
import { useState, type ReactNode } from 'react';
import { modalLayer, type ModalId } from '../workspace/modalStack';
import { useI18n } from '../i18n/I18nContext';
import { EnlargeIcon, ShrinkIcon } from './icons';

interface ModalProps {
  id: ModalId;
  title: ReactNode;
  width: number; // px, when not enlarged
  enlargedWidth?: number; // px; without it an enlarged modal takes 96% of the window
  enlargeable?: boolean;
  closeOnBackdrop?: boolean;
  closeLabel: ReactNode;
  onClose: () => void;
  children: ReactNode;
}

export function Modal({ id, title, width, enlargedWidth, enlargeable = false, closeOnBackdrop = true, closeLabel, onClose, children }: ModalProps) {
  const { t } = useI18n();
  // Lives as long as the modal is open, so closing it also resets the enlarged flag.
  const [enlarged, setEnlarged] = useState(false);
  const fullWindow = enlarged && enlargedWidth === undefined;
  const panelStyle = fullWindow
    ? { width: '96vw', maxWidth: '96vw', height: '96vh', maxHeight: '96vh' }
    : { width: `${enlarged ? enlargedWidth : width}px`, maxWidth: '96vw', maxHeight: '92vh' };

  return (
    <div className="modal-backdrop" data-modal={id} style={{ zIndex: modalLayer(id) }}
      onClick={(event) => { if (closeOnBackdrop && event.target === event.currentTarget) onClose(); }}>
      <div className="modal-panel" role="dialog" aria-modal="true" style={panelStyle}>
        <header className="modal-header">
          <h2 className="modal-title">{title}</h2>
          <div className="modal-header-actions">
            {enlargeable && (
              <button type="button" className="icon-button" title={enlarged ? t('chartShrink') : t('chartEnlarge')}
                aria-label={enlarged ? t('chartShrink') : t('chartEnlarge')} onClick={() => setEnlarged(!enlarged)}>
                {enlarged ? <ShrinkIcon /> : <EnlargeIcon />}
              </button>
            )}
            <button type="button" className="modal-close" onClick={onClose}>{closeLabel}</button>
          </div>
        </header>
        <div className="modal-body">{children}</div>
      </div>
    </div>
  );
}
