// Times douceur's inliner in-process for the side-by-side benchmark. It reads requests from
// standard input and answers each on standard output, so that its start-up is never timed (the
// protocol is described in bench/README.md).
package main

import (
	"bufio"
	"encoding/json"
	"fmt"
	"io"
	"os"
	"regexp"
	"runtime"
	"runtime/debug"
	"strconv"
	"time"

	"github.com/aymerick/douceur/inliner"
)

type request struct {
	Lengths   []int   `json:"lengths"`
	MinRounds int     `json:"minRounds"`
	MaxRounds int     `json:"maxRounds"`
	BudgetMs  float64 `json:"budgetMs"`
	CapMs     float64 `json:"capMs"`
}

type reply struct {
	RoundsMs          []float64 `json:"roundsMs,omitempty"`
	DocumentsPerRound int       `json:"documentsPerRound"`
	WarmupCounted     bool      `json:"warmupCounted,omitempty"`
	StartKiB          int       `json:"startKiB,omitempty"`
	Error             string    `json:"error,omitempty"`
}

func readDocuments(in *bufio.Reader, lengths []int) ([]string, error) {
	documents := make([]string, len(lengths))
	for i, length := range lengths {
		buffer := make([]byte, length)
		if _, err := io.ReadFull(in, buffer); err != nil {
			return nil, err
		}
		documents[i] = string(buffer)
	}
	return documents, nil
}

var residentLine = regexp.MustCompile(`(?m)^VmRSS:\s+(\d+) kB`)

// startMemory collects what reading the request left, resets this process's peak resident size
// and returns its resident size in KiB, so that the peak measured from here is the inliner's
// alone (0 where /proc does not allow it).
func startMemory() int {
	runtime.GC()
	debug.FreeOSMemory()
	if os.WriteFile("/proc/self/clear_refs", []byte("5"), 0) != nil {
		return 0
	}
	status, err := os.ReadFile("/proc/self/status")
	if err != nil {
		return 0
	}
	match := residentLine.FindSubmatch(status)
	if match == nil {
		return 0
	}
	kib, _ := strconv.Atoi(string(match[1]))
	return kib
}

func round(documents []string) (float64, error) {
	start := time.Now()
	for _, document := range documents {
		if _, err := inliner.Inline(document); err != nil {
			return 0, err
		}
	}
	return float64(time.Since(start).Nanoseconds()) / 1e6, nil
}

// measure follows the same schedule as the JavaScript worker: a warm-up round that counts only
// when the cap leaves no room for more, then rounds until both the minimum count and the time
// budget are reached, never starting a round that would overrun the cap.
func measure(documents []string, r request) reply {
	result := reply{DocumentsPerRound: len(documents)}
	started := time.Now()
	elapsed := func() float64 { return float64(time.Since(started).Nanoseconds()) / 1e6 }
	first, err := round(documents)
	if err != nil {
		return reply{Error: err.Error()}
	}
	last := first
	if first*float64(r.MinRounds) > r.CapMs {
		result.RoundsMs = []float64{first}
		result.WarmupCounted = true
		return result
	}
	for len(result.RoundsMs) < r.MaxRounds &&
		(len(result.RoundsMs) < r.MinRounds || elapsed() < r.BudgetMs) &&
		elapsed()+last <= r.CapMs {
		last, err = round(documents)
		if err != nil {
			return reply{Error: err.Error()}
		}
		result.RoundsMs = append(result.RoundsMs, last)
	}
	if len(result.RoundsMs) == 0 {
		result.RoundsMs = []float64{first}
		result.WarmupCounted = true
	}
	return result
}

func main() {
	in := bufio.NewReaderSize(os.Stdin, 1<<20)
	out := json.NewEncoder(os.Stdout)
	fmt.Println(`{"ready":true}`)
	for {
		header, err := in.ReadBytes('\n')
		if err == io.EOF {
			return
		}
		if err != nil {
			fmt.Fprintln(os.Stderr, err)
			os.Exit(1)
		}
		var r request
		if err := json.Unmarshal(header, &r); err != nil {
			fmt.Fprintln(os.Stderr, err)
			os.Exit(1)
		}
		documents, err := readDocuments(in, r.Lengths)
		if err != nil {
			fmt.Fprintln(os.Stderr, err)
			os.Exit(1)
		}
		startKiB := startMemory()
		result := measure(documents, r)
		result.StartKiB = startKiB
		// Return what this input used, so the next input's peak memory starts from a clean heap.
		documents = nil
		runtime.GC()
		debug.FreeOSMemory()
		if err := out.Encode(result); err != nil {
			os.Exit(1)
		}
	}
}
