// The sidebar's client list, its own scroll area: a block as tall as the whole listed
// list holds only the fetched window, placed where the core says it starts. Each entry
// opens the client card on click, Enter or Space; Up and Down move between entries. The
// selected client's entry is highlighted.
import { memo, type RefObject } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { UsersIcon } from '../ui/icons';
import { ClientListEntry } from '../clients/ClientListEntry';
import { ENTRY_HEIGHT_STYLE } from '../clients/listEntryHeights';
import type { ClientRow, SidebarAnswer } from '../data/types';
import { useArrowKeyFocus } from './useArrowKeyFocus';

interface ClientListProps {
  listRef: RefObject<HTMLDivElement | null>; // the scroll area, watched by the list's window
  answer: SidebarAnswer | null; // null until the core first answers
  searchIsEmpty: boolean; // demo data is offered only to an empty practice, not to an empty search
  selectedClientId: string | null;
  onSelect: (client: ClientRow) => void;
  onLoadDemoData: () => void;
  demoBusy: boolean;
}

// Drawn again only when its answer or the selection changes, not at every key typed into the search.
export const ClientList = memo(function ClientList({
  listRef,
  answer,
  searchIsEmpty,
  selectedClientId,
  onSelect,
  onLoadDemoData,
  demoBusy,
}: ClientListProps) {
  const { t } = useI18n();
  const moveFocus = useArrowKeyFocus(listRef, answer);

  const empty = answer !== null && answer.total === 0;
  return (
    <div
      ref={listRef}
      className={`client-list${empty ? ' client-list-empty' : ''}`}
      style={ENTRY_HEIGHT_STYLE}
      onKeyDown={moveFocus}>
      {empty ? (
        <>
          <UsersIcon size={28} />
          <p>{t('noClientFound')}</p>
          {searchIsEmpty && answer.counts.all === 0 && (
            <button type="button" className="button-secondary" disabled={demoBusy} onClick={onLoadDemoData}>
              {t('loadDemoData')}
            </button>
          )}
        </>
      ) : (
        answer && (
          <div className="client-list-sizer" style={{ height: answer.totalHeight }}>
            <ul className="client-list-window" style={{ top: answer.firstTop }}>
              {answer.entries.map((client, offset) => (
                <ClientListEntry
                  key={client.id}
                  client={client}
                  index={answer.firstIndex + offset}
                  selected={client.id === selectedClientId}
                  onSelect={onSelect}
                />
              ))}
            </ul>
          </div>
        )
      )}
    </div>
  );
});
