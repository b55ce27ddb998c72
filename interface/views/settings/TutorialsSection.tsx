'use client';
import * as Tours from '../../frame/tours/TourProvider';
import { Icon } from '../../frame/kit/Icon';
import { Switch } from '../../frame/kit/Switch';
import { useUi } from '../../frame/UiProvider';
import { SettingsSection } from './SettingsSection';

interface TourEntry {
  id: string;
  name: string;
  steps: readonly unknown[];
}

interface TourApi {
  seen: ReadonlySet<string>;
  auto: boolean;
  setAuto(auto: boolean): void;
  start(id: string): void;
  resetSeen(): void;
}

// The tour provider is read by name, so this section also builds and renders
// (without the list) in a frame that has no tours.
const tours = Tours as unknown as { useTour?: () => TourApi; tourList?: readonly TourEntry[] };

function useTourApi(): TourApi | null {
  const use = tours.useTour;
  if (typeof use !== 'function') return null;
  try {
    return use();
  } catch {
    return null;
  }
}

export function TutorialsSection() {
  const api = useTourApi();
  const { toast } = useUi();
  const list = tours.tourList ?? [];
  return (
    <SettingsSection
      id="tutorials"
      icon="school"
      title="Tutorials"
      sub="Short guided tours of each part of the app. They play by themselves the first time you open a page; replay them here any time."
      right={api && <Switch checked={api.auto} onChange={(on) => api.setAuto(on)} label="Show tips automatically" />}
    >
      {api ? (
        <>
          <div className="grid grid-cols-1 md:grid-cols-2 xl:grid-cols-3 gap-space-sm">
            {list.map((tour) => {
              const seen = api.seen.has(tour.id);
              return (
                <div
                  key={tour.id}
                  className="flex items-center justify-between gap-space-sm bg-black/30 cut-sm px-space-md py-space-sm"
                >
                  <div className="min-w-0">
                    <div className="font-label-data text-label-data font-bold truncate">{tour.name}</div>
                    <div className={seen ? 'text-secondary font-label-micro text-label-micro' : 'text-outline font-label-micro text-label-micro'}>
                      {tour.steps.length} steps · {seen ? 'seen' : 'not seen yet'}
                    </div>
                  </div>
                  <button
                    type="button"
                    className="btn-ghost h-7 shrink-0"
                    aria-label={`Play ${tour.name}`}
                    onClick={() => api.start(tour.id)}
                  >
                    <Icon name="play_arrow" size={14} />
                    Play
                  </button>
                </div>
              );
            })}
          </div>
          <div>
            <button
              type="button"
              className="btn-ghost h-8"
              onClick={() => {
                api.resetSeen();
                api.setAuto(true);
                toast('Tips will show again on each page', 'info');
              }}
            >
              <Icon name="restart_alt" size={14} />
              Show all tips again
            </button>
          </div>
        </>
      ) : (
        <p className="font-body-dense text-body-dense text-outline">The guided tours are not part of this build yet.</p>
      )}
    </SettingsSection>
  );
}
