// The client card's "Charts" menu: thirteen chart actions for the selected client. The
// arrow keys, Home and End move between items, Enter or Space chooses, Escape closes and
// returns to the button; a click outside closes it.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { useI18n } from '../i18n/I18nContext';
import type { StringKey } from '../i18n/strings';
import { ChevronDownIcon } from '../ui/icons';
import type { ClientRow } from '../data/types';
import { TEXT_STYLE } from './chartDialogTypes';
import { useChartViewer } from './ChartViewer';
import './chartDialog.css';

type Action = { view: string } | { picker: 'synastry' | 'composite' } | { timeMap: true } | { relocation: true };

const ITEMS: { icon: string; label: StringKey; tooltip: StringKey; action: Action }[] = [
  { icon: '☉', label: 'drawChart', tooltip: 'drawChart', action: { view: 'natal' } },
  { icon: '♄', label: 'transitChartBtn', tooltip: 'transitChartTitle', action: { view: 'transit' } },
  { icon: '☀', label: 'solarReturnBtn', tooltip: 'solarReturnTitle', action: { view: 'solarReturn' } },
  { icon: '☽', label: 'lunarReturnBtn', tooltip: 'lunarReturnTitle', action: { view: 'lunarReturn' } },
  { icon: '➚', label: 'progressedBtn', tooltip: 'progressedTitle', action: { view: 'progressed' } },
  { icon: '⌒', label: 'solarArcBtn', tooltip: 'solarArcTitle', action: { view: 'solarArc' } },
  { icon: '⚭', label: 'synastryBtn', tooltip: 'synastryTitle', action: { picker: 'synastry' } },
  { icon: '⊕', label: 'compositeBtn', tooltip: 'compositeTitle', action: { picker: 'composite' } },
  { icon: '▦', label: 'timeMapBtn', tooltip: 'timeMapTitle', action: { timeMap: true } },
  { icon: '☊', label: 'draconicBtn', tooltip: 'draconicTitle', action: { view: 'draconic' } },
  { icon: '☼', label: 'heliocentricBtn', tooltip: 'heliocentricTitle', action: { view: 'heliocentric' } },
  { icon: '✶', label: 'harmonicBtn', tooltip: 'harmonicTitle', action: { view: 'harmonic' } },
  { icon: '⌖', label: 'relocationBtn', tooltip: 'relocationTitle', action: { relocation: true } },
];

export function ChartsMenu({ client }: { client: ClientRow }) {
  const { t } = useI18n();
  const viewer = useChartViewer();
  const [open, setOpen] = useState(false);
  const menuId = useId();
  const box = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const items = useRef<(HTMLButtonElement | null)[]>([]);

  useEffect(() => {
    if (!open) return;
    items.current[0]?.focus();
    const outside = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', outside);
    return () => document.removeEventListener('mousedown', outside);
  }, [open]);

  const choose = (action: Action) => {
    setOpen(false);
    // The dialog the item opens gives the focus back to where it was: the menu's button.
    button.current?.focus();
    if ('view' in action) void viewer.openChart({ kind: action.view, clientId: client.id });
    else if ('picker' in action) viewer.openPicker(client, action.picker);
    else if ('timeMap' in action) void viewer.openTimeMap(client);
    else viewer.openRelocation(client);
  };

  const onMenuKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const at = items.current.findIndex((el) => el === document.activeElement);
    const move = (i: number) => {
      event.preventDefault();
      items.current[(i + ITEMS.length) % ITEMS.length]?.focus();
    };
    if (event.key === 'ArrowDown') move(at + 1);
    else if (event.key === 'ArrowUp') move(at - 1);
    else if (event.key === 'Home') move(0);
    else if (event.key === 'End') move(ITEMS.length - 1);
    else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
      button.current?.focus();
    } else if (event.key === 'Tab') setOpen(false);
  };

  return (
    <div className="charts-menu" ref={box}>
      <button
        type="button"
        ref={button}
        className="button-secondary charts-menu-button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((o) => !o)}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' && !open) {
            event.preventDefault();
            setOpen(true);
          }
        }}>
        {t('chartsMenu')} <ChevronDownIcon className={`charts-menu-chevron${open ? ' is-open' : ''}`} />
      </button>
      {open && (
        <div className="charts-menu-list" role="menu" id={menuId} aria-label={t('chartsMenu')} onKeyDown={onMenuKey}>
          {ITEMS.map((item, i) => (
            <button
              key={item.label}
              type="button"
              role="menuitem"
              tabIndex={-1}
              title={t(item.tooltip)}
              ref={(el) => {
                items.current[i] = el;
              }}
              onClick={() => choose(item.action)}>
              <span className="charts-menu-icon" aria-hidden="true">
                {item.icon}
                {TEXT_STYLE}
              </span>
              <span>{t(item.label)}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
