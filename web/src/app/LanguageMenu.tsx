// The language button (globe and the current code) and its drop-down of the thirteen
// languages; the current one is bold. Picking one switches, stores and closes.
import { useState } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { LANGUAGES } from '../i18n/strings';
import { GlobeIcon } from '../ui/icons';

export function LanguageMenu({ onChoose }: { onChoose: (code: string) => void }) {
  const { language } = useI18n();
  const [open, setOpen] = useState(false);
  return (
    <div className="language-menu">
      <button
        type="button"
        className="language-button"
        title="Select Language"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}>
        <GlobeIcon size={14} />
        <span>{language.code.toUpperCase()}</span>
      </button>
      {open && (
        <ul className="language-list" role="menu">
          {LANGUAGES.map((entry) => (
            <li key={entry.code}>
              <button
                type="button"
                role="menuitem"
                lang={entry.code}
                className={entry.code === language.code ? 'is-current' : undefined}
                onClick={() => {
                  setOpen(false);
                  onChoose(entry.code);
                }}>
                {entry.menuLabel}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
