// "Review & Fix Birth Places": every client with a badge on the left; on the right the
// selected client's place search and "Save City". The core ranks, badges and picks the
// next client; this view keeps the selection and the clients saved in this opening.
import { useCallback, useEffect, useState } from 'react';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { Modal } from '../ui/Modal';
import { useSaveAction } from '../ui/useSaveAction';
import { useWrite } from '../data/dataContext';
import type { ClientRow } from '../data/types';
import { PlaceSearch } from './PlaceSearch';
import type { PlacePick } from './placeTypes';
import './places.css';

type Badge = 'updated' | 'mismatch' | 'resolved' | 'noCoordinates';
interface ReviewEntry {
  client: ClientRow;
  badge: Badge;
}

interface BirthPlaceReviewModalProps {
  onClose: () => void;
  onOpenCard: (client: ClientRow) => void;
}

function pickOf(client: ClientRow): PlacePick | null {
  if (client.latitude == null || client.longitude == null) return null;
  const text = (v: unknown) => (typeof v === 'string' ? v : '');
  return {
    label: text(client.birth_place),
    latitude: Number(client.latitude),
    longitude: Number(client.longitude),
    timezone: text(client.timezone),
    country: text(client.country),
  };
}

export function BirthPlaceReviewModal({ onClose, onOpenCard }: BirthPlaceReviewModalProps) {
  const { t, language } = useI18n();
  const write = useWrite();
  const [entries, setEntries] = useState<ReviewEntry[]>([]);
  const [updatedIds, setUpdatedIds] = useState<string[]>([]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [placeText, setPlaceText] = useState('');
  const [pick, setPick] = useState<PlacePick | null>(null);
  const [saving, runSave] = useSaveAction();

  const load = useCallback(async (updated: string[]) => {
    const review = await call<{ entries: ReviewEntry[]; firstClientId: string | null }>('birthPlaceReview', {
      updatedIds: updated,
    });
    setEntries(review.entries);
    return review;
  }, []);

  // Selecting fills the right pane in the same step, so nothing typed afterwards is
  // overwritten by a late refill.
  const select = useCallback((client: ClientRow | undefined) => {
    setSelectedId(client?.id ?? null);
    setPlaceText(client ? String(client.birth_place ?? '') : '');
    setPick(client ? pickOf(client) : null);
  }, []);

  useEffect(() => {
    load([]).then(
      (review) => select(review.entries.find((entry) => entry.client.id === review.firstClientId)?.client),
      (error) => console.error('Error loading review:', error),
    );
  }, [load, select]);

  const selected = entries.find((entry) => entry.client.id === selectedId)?.client ?? null;

  const save = () =>
    runSave(async () => {
      if (!selected || !pick) return;
      // A pick off the globe is refused with its reason in the UI language, shown by the save.
      const reply = await write<{ nextClientId: string | null }>('saveReviewedBirthPlace', {
        id: selected.id,
        pick,
        updatedIds,
        language: language.code,
      });
      const updated = [...updatedIds, selected.id];
      setUpdatedIds(updated);
      const review = await load(updated);
      if (reply.nextClientId) select(review.entries.find((entry) => entry.client.id === reply.nextClientId)?.client);
    });

  const badgeText: Record<Badge, string> = {
    updated: `✓ ${t('backfillUpdatedBadge')}`,
    mismatch: `⚠ ${t('backfillMismatchBadge')}`,
    resolved: t('backfillResolvedBadge'),
    noCoordinates: `⚠ ${t('backfillNoCoords')}`,
  };

  return (
    <Modal
      id="birthPlaceReview"
      title={t('backfillReviewTitle')}
      width={768}
      closeLabel={t('dismiss')}
      onClose={onClose}>
      <p className="review-intro">{t('backfillReviewSub')}</p>
      <div className="review-layout">
        {entries.length === 0 ? (
          <p>{t('backfillSelectPrompt')}</p>
        ) : (
          <ul className="review-list">
            {entries.map(({ client, badge }) => (
              <li key={client.id}>
                <button
                  type="button"
                  className={`review-entry${client.id === selectedId ? ' is-selected' : ''}`}
                  data-badge={badge}
                  onClick={() => select(client)}>
                  <span className="review-entry-name">{client.name}</span>
                  <span className="review-entry-place">{client.birth_place}</span>
                  <span
                    className={`review-badge ${badge === 'updated' || badge === 'resolved' ? 'is-good' : 'is-warning'}`}>
                    {badgeText[badge]}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        )}
        {selected ? (
          <div className="review-pane" key={selected.id}>
            <div className="review-pane-head">
              <h3 className="serif">{selected.name}</h3>
              <button type="button" className="button-secondary" onClick={() => onOpenCard(selected)}>
                {t('backfillOpenCard')}
              </button>
            </div>
            <label htmlFor="review-birth-place">{t('birthPlace')}</label>
            <PlaceSearch
              id="review-birth-place"
              value={placeText}
              onValueChange={setPlaceText}
              pick={pick}
              onPickChange={setPick}
              language={language.code}
              required
              texts={{
                placeholder: t('birthPlacePlaceholder'),
                searching: t('birthPlaceSearching'),
                noResults: t('birthPlaceNoResults'),
                pickHint: t('birthPlacePickHint'),
              }}
            />
            <div>
              <button type="button" className="button-primary" disabled={!pick || saving} onClick={() => void save()}>
                {t('backfillSaveRow')}
              </button>
            </div>
          </div>
        ) : (
          <p className="review-pane">{t('backfillSelectPrompt')}</p>
        )}
      </div>
    </Modal>
  );
}
